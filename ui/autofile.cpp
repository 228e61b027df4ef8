#include "ui/autofile.h"

#include "core/linereader.h"
#include "platform/displaytext.h"

#include <QChar>
#include <QString>
#include <QStringView>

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

namespace {

// Qt lays a paragraph out as a whole, and a word wider than the box costs a scan of the
// rest of the word for every screen line; so a line this long is shown as several
// paragraphs, each cut where a line break or a space allows, for a cost that grows only
// with the text.
constexpr qsizetype kParagraphChars = 4096;

void appendParagraphs(QString& text, const QString& line) {
    qsizetype at = 0;
    while (line.size() - at > kParagraphChars) {
        qsizetype cut = at + kParagraphChars;
        qsizetype next = cut;
        for (qsizetype i = cut; i > at + kParagraphChars / 2; --i) {
            if (line[i - 1] == QChar::LineSeparator) {
                // The paragraph's end stands for the line break.
                cut = i - 1;
                next = i;
                break;
            }
            if (line[i - 1] == u' ') {
                cut = next = i;
                break;
            }
        }
        if (cut == next && line[cut].isLowSurrogate())
            next = --cut;
        text += QStringView(line).mid(at, cut - at);
        text += u'\n';
        at = next;
    }
    text += QStringView(line).mid(at);
}

} // namespace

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
        appendParagraphs(text, shown);
    }
    setPlainText(text);
}

} // namespace quillon
