#pragma once

#include <stdexcept>
#include <string>

namespace quillon {

// Every failure the program reports to the user; what() is the message shown in the
// error box, without the full stop the box may add.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is no whole number, told apart so that a reader of many values can go on
// past one bad value.
class InvalidInteger : public Error {
public:
    using Error::Error;
};

// A failure on a file, carrying the operating system's code (POSIX codes are mapped by
// ioCodeFromErrno, Windows codes are taken as they are).
class IoError : public Error {
public:
    // `reason` is the system's own wording, where the failure came with one.
    explicit IoError(int code, std::string reason = {});
    int code() const { return code_; }
    const std::string& reason() const { return reason_; }

private:
    int code_;
    std::string reason_;
};

// "File not found" (2), "Invalid filename" (3), "Too many open files" (4), "File access
// denied" (5), "Read beyond end of file" (100), "Disk full" (101), "Invalid numeric
// input" (106), anything else "I/O error <code>".
std::string ioMessage(int code);

} // namespace quillon
