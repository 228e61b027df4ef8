#include "controls/autofile.h"

#include "controls/linereader.h"
#include "platform/displaytext.h"

#include <QChar>
#include <QString>

namespace quillon {

TAutoFile::TAutoFile(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TAutoFile::setFileName(const std::string& name) {
    if (name == fileName_)
        return;
    clear();
    lines_.clear();
    fileName_ = name;
    try {
        readTextFile(name, lines_);
    } catch (...) {
        showLines();
        throw;
    }
    showLines();
    viewport()->repaint();
}

void TAutoFile::showFile(const std::string& name, std::vector<std::string> lines) {
    clear();
    fileName_ = name;
    lines_ = std::move(lines);
    showLines();
}

void TAutoFile::showLines() {
    if (lines_.empty())
        return;
    // One document for the whole file: a per-line append lays out and repaints each time.
    QString text;
    bool first = true;
    for (const std::string& line : lines_) {
        if (!first)
            text += u'\n';
        first = false;
        QString shown = displayText(line);
        // A paragraph break would make a lone LF look like a line of its own.
        shown.replace(u'\n', QChar::LineSeparator);
        shown.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        text += shown;
    }
    setPlainText(text);
}

} // namespace quillon
