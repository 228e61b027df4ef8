# The unit tests of the rules that need no Qt: built for Linux with the rest, and for
# Windows by the project in this folder.
set(QUILLON_WINDOWS_TESTS
    test_numbers
    test_calculator
    test_stringlist
    test_numbercheck
    test_spinstep
    test_linereader
    test_displaytext)

# The tests of the windows and of the rules that save through Qt, built where a Qt for
# Windows is given (QUILLON_QT_WINDOWS) and run on Qt's offscreen platform under Wine.
# Cases that need a facility of Linux (a tmpfs, /proc, inotify, fork) skip themselves.
set(QUILLON_WINDOWS_QT_TESTS
    test_windowssave
    test_tape
    test_stringfile
    test_options
    test_mainwindow
    test_errorbox
    test_pictures
    test_calculatorwindow
    test_items
    test_urllabel
    test_setup
    test_numedit
    test_updown
    test_pricetape
    test_keepplace
    test_fontpreparation
    test_faults
    test_scaledscreen
    test_companion
    test_twoscreens
    test_keeptape
    test_tapefile
    test_datafolder
    test_listedit
    test_listdialog)
