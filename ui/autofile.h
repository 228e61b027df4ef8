#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace quillon {

// A read-only text box showing a text file, read once when its name is set. Lines wrap
// at the right edge; the text is always plain, never markup. A line feed inside a line
// (one not after a carriage return) is shown as a line break within the same paragraph.
// A line of more than 4096 characters is shown as several paragraphs, cut after a space
// or at such a line break where one is near, so that showing costs no more than the text
// is long; lines() keeps it whole.
class TAutoFile : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TAutoFile(QWidget* parent = nullptr);

    std::string FileName() const { return fileName_; }
    // The same name (exact text) does nothing, so a changed file is not re-read. Any
    // other name clears the text, is stored, and the file's lines are shown. A failure
    // throws IoError, or FileTooLarge past 64 MiB: the old text stays removed, lines read
    // before it are shown, and the name stays stored, so setting it again does not retry.
    void setFileName(const std::string& name);

    // Shows lines already read from the named file, as setFileName would after reading.
    void showFile(const std::string& name, std::vector<std::string> lines);

    // The lines as last read from the file, byte for byte.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    void showLines();

    std::string fileName_;
    std::vector<std::string> lines_;
};

} // namespace quillon
