// Holds a file open as another program would (an editor that shares only reading), until
// its standard input ends. Prints "held" once the file is open.
// Usage: holdopen.exe FILE
#include <cstdio>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    std::puts("held");
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    CloseHandle(file);
    return 0;
}
