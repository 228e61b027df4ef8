// File text as shown on Windows: the system's code page, or UTF-8 after its mark.
#include "core/textdecode.h"

#include <windows.h>

namespace quillon {

std::string shownUtf8(std::string_view bytes) {
    const WindowsDisplayText text = windowsDisplayText(bytes);
    // The empty text must leave here, because MultiByteToWideChar treats a length of 0 as an
    // error.
    if (text.utf8 || text.bytes.empty())
        return std::string(text.bytes);
    const int size = static_cast<int>(text.bytes.size());
    // A call without an output buffer only returns the length needed. As the input size is given
    // explicitly, no terminating NUL is counted, and both strings come out at their exact size.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.bytes.data(), size, wide.data(), length);
    const int utf8 =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(utf8), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, result.data(), utf8, nullptr, nullptr);
    return result;
}

} // namespace quillon
