#pragma once

#include <QLabel>
#include <QUrl>
#include <functional>

namespace quillon {

// A mail link: shows its caption, an e-mail address, blue and underlined in its
// window's face, with a hand pointer, and a left click asks the system to write a mail to it. Only
// a plain address (local@domain of letters, digits and a few marks) is taken; any other caption is
// shown but the click does nothing, so no caption can smuggle headers, further recipients or
// another kind of link in.
class URLLabel : public QLabel {
    Q_OBJECT

public:
    explicit URLLabel(QWidget* parent = nullptr);

    // Sets the caption (plain text) and sizes the label to it.
    void setText(const QString& caption);

    // "mailto:" and the caption, or empty when the caption is not a plain address.
    QUrl mailUrl() const;

    // Hands the link to the system; tests replace it.
    static std::function<bool(const QUrl&)> opener;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool pressed_ = false;
};

// True for local@domain with exactly one "@", a local part of ASCII letters, digits and
// . ! $ ' * + - = _ ~ and a domain of dot-separated labels of letters, digits and "-".
bool isPlainMailAddress(const QString& text);

} // namespace quillon
