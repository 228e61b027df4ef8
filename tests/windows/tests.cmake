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
