// The help viewer's line rules, its error messages, and reading real files.
#include "core/linereader.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::string_literals;

namespace quillon {
namespace {

using Lines = std::vector<std::string>;

struct LineRow {
    const char* name;
    std::string bytes;
    Lines lines;
};

const LineRow lineRows[] = {
    {"CR LF", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
    {"CR LF without final terminator", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
    {"CR only", "one\rtwo\rthree\r", {"one", "two", "three"}},
    {"LF only is one line", "one\ntwo\nthree\n", {"one\ntwo\nthree\n"}},
    {"LF after CR LF starts the next line", "a\r\n\nb", {"a", "\nb"}},
    {"LF then CR", "\n\r", {"\n"}},
    {"empty lines", "\r\n\r\r\n", {"", "", ""}},
    {"Ctrl-Z ends the text",
     "abc\x1a"
     "def\r\nghi",
     {"abc"}},
    {"Ctrl-Z at a line start adds no line", "abc\r\n\x1a\r\ndef", {"abc"}},
    {"Ctrl-Z first",
     "\x1a"
     "abc",
     {}},
    {"CR before Ctrl-Z", "abc\r\x1a\n", {"abc"}},
    {"empty", "", {}},
    {"NUL is text", "a\0b\r\n"s, {"a\0b"s}},
    {"bytes above 127 kept", "\xe9t\xe9\xff\r\n\x80\x81", {"\xe9t\xe9\xff", "\x80\x81"}},
    {"long line",
     std::string(1000, 'x') + "\r\n" + std::string(70000, 'y'),
     {std::string(1000, 'x'), std::string(70000, 'y')}},
};

TEST(LineReader, SplitsByTheViewersRules) {
    for (const LineRow& row : lineRows)
        EXPECT_EQ(readTextLines(row.bytes), row.lines) << row.name;
}

// A file arrives in pieces; a CR LF or a Ctrl-Z split across them must read the same.
TEST(LineReader, PiecesReadLikeTheWhole) {
    for (const LineRow& row : lineRows) {
        Lines lines;
        LineSplitter splitter;
        for (const char c : row.bytes)
            if (!splitter.feed(std::string_view(&c, 1), lines))
                break;
        splitter.finish(lines);
        EXPECT_EQ(lines, row.lines) << row.name;
    }
}

TEST(IoErrors, MessagesByCode) {
    const struct {
        int code;
        const char* message;
    } rows[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {32, "I/O error 32"},
        {0, "I/O error 0"},
        {30, "I/O error 30"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ioMessage(row.code), row.message) << row.code;
        const IoError error(row.code);
        EXPECT_EQ(error.code(), row.code);
        EXPECT_STREQ(error.what(), row.message);
        const Error& base = error;
        EXPECT_STREQ(base.what(), row.message);
    }
}

TEST(IoErrors, CodesFromErrno) {
    const struct {
        int err;
        int code;
    } rows[] = {
        {ENOENT, 2},
        {ENOTDIR, 3},
        {ENAMETOOLONG, 3},
        {ELOOP, 3},
        {EMFILE, 4},
        {ENFILE, 4},
        {EACCES, 5},
        {EPERM, 5},
        {EISDIR, 5},
        {ENXIO, 5},
        {ENOMEM, 8},
        {EIO, 30},
        {EAGAIN, 33},
        {EINVAL, 87},
        {ENOTCONN, 64},
        {ETIMEDOUT, 64},
        // Others stay clear of the table, even those whose number is in it.
        {EINTR, 1000 + EINTR},
        {ESRCH, 1000 + ESRCH},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ioCodeFromErrno(row.err), row.code) << row.err;
}

// ---- Real files ----

// A fresh temporary folder made the current directory, so files are named as the
// program names them.
class ReadTextFile : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        previous_ = fs::current_path();
        for (int i = 0;; ++i) {
            folder_ = fs::temp_directory_path() / ("quillon-linereader-" + std::to_string(i));
            if (fs::create_directory(folder_))
                break;
        }
        fs::current_path(folder_);
    }

    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

#ifdef _WIN32
    static constexpr char kSeparator = '\\';
#else
    static constexpr char kSeparator = '/';
#endif

    // A path below the current directory as the program spells it: ".\sub\name.txt" on
    // Windows, "./sub/name.txt" elsewhere.
    static std::string local(std::initializer_list<const char*> parts) {
        std::string path = ".";
        for (const char* part : parts)
            path += kSeparator + std::string(part);
        return path;
    }

    static void write(const std::filesystem::path& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << name.string();
    }

    // The failure of reading the file, as "<code> <message>", or "" when none came.
    static std::string failureOf(const std::string& path) {
        Lines lines;
        try {
            readTextFile(path, lines);
        } catch (const IoError& error) {
            return std::to_string(error.code()) + " " + error.what();
        } catch (const Error& error) {
            return error.what();
        }
        return {};
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

TEST_F(ReadTextFile, AppendsTheLinesOfAFileReadInPieces) {
    // A CR LF across the first piece's end, and Ctrl-Z in the second piece.
    const std::string first(64 * 1024 - 1, 'a');
    write("help.txt", first + "\r\nsecond\r\nthird\x1a" + "ignored\r\n");
    Lines lines{"kept"};
    readTextFile(local({"help.txt"}), lines);
    EXPECT_EQ(lines, (Lines{"kept", first, "second", "third"}));
}

// The code of each failure is the one Windows gives, and on Linux the one the errno maps
// to, so both show the same message.
// Data files are named from the current folder as messages quote them, and that name
// opens the file through the system's own calls.
TEST_F(ReadTextFile, DataFilesAreNamedInTheCurrentFolder) {
    write("options.txt", "ARHQ=18\r\n");
    EXPECT_EQ(localPath("options.txt"), local({"options.txt"}));
    EXPECT_EQ(readWholeFile(localPath("options.txt")), "ARHQ=18\r\n");
}

TEST_F(ReadTextFile, FailuresByPath) {
    write("help.txt", "help\r\n");
    std::filesystem::create_directory("sub");
    const struct {
        std::string path;
        std::string failure;
    } rows[] = {
        {local({"missing.txt"}), "2 File not found"},
        {local({"sub", "missing.txt"}), "2 File not found"},
        {local({"nofolder", "help.txt"}), "3 Invalid filename"},
        {local({"sub", "deeper", "help.txt"}), "3 Invalid filename"},
        {local({"help.txt", "help.txt"}), "3 Invalid filename"},
        {local({"sub"}), "5 File access denied"},
        {local({"help.txt"}), ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(failureOf(row.path), row.failure) << row.path;
}

// Anything that is no regular file is refused before it could wait or never end, and a
// file past 64 MiB before it is read.
TEST_F(ReadTextFile, OnlyRegularFilesUpTo64MiB) {
    write("help.txt", "help\r\n");
    std::filesystem::resize_file("help.txt", kFileSizeLimit + 1);
    EXPECT_EQ(failureOf(local({"help.txt"})), "File too large (over 64 MiB)");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo("fifo.txt", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.txt");
    EXPECT_EQ(failureOf(local({"fifo.txt"})), "5 File access denied");
    EXPECT_EQ(failureOf(local({"zero.txt"})), "5 File access denied");
#endif
}

// A folder name outside the system's code page is read through the wide calls.
TEST_F(ReadTextFile, FolderNameOutsideTheCodePage) {
    const std::u8string folder = u8"\u03a9\u03bc\u03ad\u03b3\u03b1-\u6f22\u5b57";
    std::filesystem::create_directory(folder);
    write(std::filesystem::path(folder) / "help.txt", "help\r\n");
    const std::string name(reinterpret_cast<const char*>(folder.data()), folder.size());
    Lines lines;
    readTextFile(local({name.c_str(), "help.txt"}), lines);
    EXPECT_EQ(lines, Lines{"help"});
}

// Whatever ends a read, the file is closed: here the reader of its pieces throws.
TEST_F(ReadTextFile, ClosesTheFileWhenAReadStepThrows) {
    write("help.txt", "help\r\n");
#ifndef _WIN32
    // The lowest free descriptor is the next one opened, so a leak would move it.
    const auto lowestFree = [] {
        const int fd = ::dup(0);
        ::close(fd);
        return fd;
    };
    const int before = lowestFree();
#endif
    EXPECT_THROW(
        readFilePieces(local({"help.txt"}),
                       [](std::string_view) -> bool { throw std::runtime_error("piece"); }),
        std::runtime_error);
#ifdef _WIN32
    // The reader lets others read only; a handle left open would refuse this writer.
    const HANDLE writer = ::CreateFileA("help.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << ::GetLastError();
    if (writer != INVALID_HANDLE_VALUE)
        ::CloseHandle(writer);
#else
    EXPECT_EQ(lowestFree(), before);
#endif
}

#ifdef _WIN32

// The file is opened for reading with others allowed to read only, so a program holding
// it open for writing keeps it from us, and one that only reads does not.
TEST_F(ReadTextFile, FileOpenForWritingElsewhereIsRefused) {
    write("help.txt", "help\r\n");
    const HANDLE writer =
        ::CreateFileA("help.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(failureOf(local({"help.txt"})), "32 I/O error 32");
    ::CloseHandle(writer);

    const HANDLE reader = ::CreateFileA("help.txt", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(failureOf(local({"help.txt"})), "");
    ::CloseHandle(reader);
}

#endif

} // namespace
} // namespace quillon
