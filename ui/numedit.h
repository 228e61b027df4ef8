#pragma once

#include <QLineEdit>

namespace quillon {

// A line edit that refuses, key by key, any text that does not read as a number
// (checkNumber). A refused text goes back to the text as it was before the latest
// character key; a lone "-" and the empty text are kept although they do not read.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // Read-only views of the check's state, for tests.
    QString prevText() const { return prevText_; }
    bool valid() const { return valid_; }
    double numValue() const { return numValue_; }

signals:
    // After every change of the text, once the check has run. A refused text fires it
    // twice, both times after the restore.
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void checkText(const QString& text);

    QString prevText_;
    bool valid_ = false;
    double numValue_ = 0;
    char separator_ = '.';
};

} // namespace quillon
