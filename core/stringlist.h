#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The lines of a text file with name=value access; every data file is read through
// it. Lines are 8-bit bytes taken as they are, and stay in load or insertion order. A
// UTF-8 byte-order mark at the start of the first line stays in that line's text but is
// no part of its name, and storing a value in the first line's place keeps it there.
class StringList {
public:
    // Replaces all lines by those of the file; on failure the lines stay as they were.
    // Only a regular file (or a link to one) of at most 64 MiB is read; anything else
    // fails as a file that cannot be opened, a larger one with a message of its own.
    void loadLines(const std::string& path);
    // Replaces the file as a whole: it ends up with either all the new text or its old
    // contents, never a mix, and no temporary file stays behind. Where the folder refuses
    // new files or the replacement of this one for permission, the file is rewritten in
    // place: a failure then leaves the old text or the new one, followed at most by empty
    // lines. Any other failed replacement fails the save and leaves the old file.
    void saveLines(const std::string& path) const;

    int32_t lineCount() const;
    const std::string& lineAt(int32_t index) const;
    void setLineAt(int32_t index, const std::string& text);
    int32_t appendLine(const std::string& text);
    void removeLine(int32_t index);
    void clearLines();

    // Text before the first "=", or empty when the line has none.
    std::string nameAt(int32_t index) const;
    // Text after the first "=" of that line, or empty when the line has none.
    std::string valueAt(int32_t index) const;
    // First line whose name equals `name`, ASCII letters compared without case; -1 when
    // none does. Lines without "=" never match.
    int32_t findName(const std::string& name) const;
    // Text after the first "=" of the line findName gives; empty when there is none.
    std::string valueOf(const std::string& name) const;
    // A non-empty value replaces the first matching line by name=value in the caller's
    // letter case, or appends it; an empty value removes the first matching line.
    void storeValue(const std::string& name, const std::string& value);

    const std::vector<std::string>& lines() const { return lines_; }
    bool operator==(const StringList&) const = default;

private:
    void checkIndex(int32_t index) const;

    std::vector<std::string> lines_;
};

// Lines of a file's bytes: CR, LF and CR LF each end a line, LF CR ends two, a NUL byte
// is dropped, and a terminator at the very end adds no empty line.
std::vector<std::string> splitLines(std::string_view bytes);
// Every line followed by CR LF, the last one included.
std::string joinLines(const std::vector<std::string>& lines);

} // namespace quillon
