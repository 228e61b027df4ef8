# Installs the Windows program into a folder of its own and packs that folder twice:
# the portable zip and the per-user installer. One tree gives the same bytes each time:
# the program files carry no time stamp, and the zip's entries and the installer no file
# times of the build.
#   cmake -DBUILD_DIR= -DDIST= -DSOURCE_DIR= -DNAME= -DDATA_FILES= -DMAKENSIS= -DZIP= -DNSI=
#         -P packages.cmake
cmake_minimum_required(VERSION 3.21)
set(stage ${DIST}/stage/${NAME})
file(REMOVE_RECURSE ${DIST})

# The time the zip's entries carry: SOURCE_DATE_EPOCH where the builder gives one, else
# the newest commit's, else the zip format's first day.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
    execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        set(epoch 315532800)
    endif()
endif()

# Stripping writes the program files' headers anew: with SOURCE_DATE_EPOCH at 0 their
# time stamp is 0 instead of the moment of the build.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD_RECURSE ${stage} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(GLOB_RECURSE files RELATIVE ${stage} ${stage}/*)
list(SORT files)
foreach(file IN LISTS files)
    execute_process(COMMAND touch -h -d @${epoch} ${stage}/${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The zip holds the one folder, the data files beside the program, its entries in sorted
# order with the times in UTC.
set(zip_list ${DIST}/stage/zip-files.txt)
list(TRANSFORM files PREPEND "${NAME}/" OUTPUT_VARIABLE zip_entries)
list(JOIN zip_entries "\n" zip_text)
file(WRITE ${zip_list} "${zip_text}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -9 -X -D -q ${DIST}/${NAME}.zip -@
                INPUT_FILE ${zip_list} WORKING_DIRECTORY ${DIST}/stage COMMAND_ERROR_IS_FATAL ANY)

# The installer: the list of the files it installs, which it leaves beside them for the
# next version's upgrade, and the uninstaller's own copy of that list.
list(REMOVE_ITEM files ${DATA_FILES})
# The data files go to the player's folder, and a copy of each beside the program, which
# the program seeds that folder from where a file is missing.
list(TRANSFORM DATA_FILES PREPEND "defaults/" OUTPUT_VARIABLE defaults)
list(APPEND files ${defaults})
list(SORT files)
set(size 0)
set(folders)
set(listed)
set(check "!macro CHECK_PROGRAM_FILES\n")
set(remove "!macro REMOVE_PROGRAM_FILES\n")
foreach(file IN LISTS files ITEMS uninstall.exe)
    string(REGEX REPLACE "^defaults/" "" staged "${file}")
    if(EXISTS ${stage}/${staged})
        file(SIZE ${stage}/${staged} bytes)
        math(EXPR size "${size} + ${bytes}")
    endif()
    string(REPLACE "/" "\\" windows_path "${file}")
    string(APPEND listed "${windows_path}\r\n")
    string(APPEND check "    !insertmacro WRITABLE \"$INSTDIR\\${windows_path}\"\n")
    if(NOT file STREQUAL "uninstall.exe")
        string(APPEND remove "    Delete \"$INSTDIR\\${windows_path}\"\n")
    endif()
    get_filename_component(folder ${file} DIRECTORY)
    if(folder)
        list(APPEND folders ${folder})
    endif()
endforeach()
string(APPEND check "!macroend\n")
string(APPEND remove "!macroend\n!macro REMOVE_PROGRAM_FOLDERS\n")
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING) # inner folders first
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_path "${folder}")
    string(APPEND listed "${windows_path}\\\r\n")
    string(APPEND remove "    RMDir \"$INSTDIR\\${windows_path}\"\n")
endforeach()
string(APPEND remove "!macroend\n")
get_filename_component(nsi_dir ${NSI} DIRECTORY)
file(WRITE ${nsi_dir}/files.nsh "${check}${remove}")
set(list_file ${DIST}/stage/installed-files.txt)
file(WRITE ${list_file} "${listed}")
math(EXPR size_kb "(${size} + 1023) / 1024")
execute_process(COMMAND ${MAKENSIS} -V2 -DSOURCE=${stage} -DLIST=${list_file} -DSIZE_KB=${size_kb}
                        -DOUTFILE=${DIST}/${NAME}-setup.exe ${NSI}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${DIST}/stage)
message(STATUS "Written: ${DIST}/${NAME}.zip, ${DIST}/${NAME}-setup.exe")
