# Installs the Windows program into a folder of its own and packs that folder twice:
# the portable zip and the per-user installer.
#   cmake -DBUILD_DIR= -DDIST= -DNAME= -DDATA_FILES= -DMAKENSIS= -DZIP= -DNSI= -P packages.cmake
cmake_minimum_required(VERSION 3.21)
set(stage ${DIST}/stage/${NAME})
file(REMOVE_RECURSE ${DIST})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# The zip holds the one folder, the data files beside the program.
execute_process(COMMAND ${ZIP} -9 -r -X -q ${DIST}/${NAME}.zip ${NAME}
                WORKING_DIRECTORY ${DIST}/stage COMMAND_ERROR_IS_FATAL ANY)

# The installer: the uninstaller removes exactly the program's files and folders.
file(GLOB_RECURSE files RELATIVE ${stage} ${stage}/*)
list(REMOVE_ITEM files ${DATA_FILES})
list(SORT files)
set(size 0)
set(folders)
set(lines "!macro REMOVE_PROGRAM_FILES\n")
foreach(file IN LISTS files)
    file(SIZE ${stage}/${file} bytes)
    math(EXPR size "${size} + ${bytes}")
    string(REPLACE "/" "\\" windows_path "${file}")
    string(APPEND lines "    Delete \"$INSTDIR\\${windows_path}\"\n")
    get_filename_component(folder ${file} DIRECTORY)
    if(folder)
        list(APPEND folders ${folder})
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING) # inner folders first
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_path "${folder}")
    string(APPEND lines "    RMDir \"$INSTDIR\\${windows_path}\"\n")
endforeach()
string(APPEND lines "!macroend\n")
get_filename_component(nsi_dir ${NSI} DIRECTORY)
file(WRITE ${nsi_dir}/files.nsh "${lines}")
math(EXPR size_kb "(${size} + 1023) / 1024")
execute_process(COMMAND ${MAKENSIS} -V2 -DSOURCE=${stage} -DSIZE_KB=${size_kb}
                        -DOUTFILE=${DIST}/${NAME}-setup.exe ${NSI}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${DIST}/stage)
message(STATUS "Written: ${DIST}/${NAME}.zip, ${DIST}/${NAME}-setup.exe")
