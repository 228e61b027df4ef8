#pragma once

#include <QString>
#include <exception>
#include <set>
#include <string>

class QWidget;

namespace quillon {

// The program's title, shown as the caption of every error box while it runs.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// The message as the box shows it: a full stop is added when the last character
// sorts after "." in character code order.
QString boxText(const std::string& message);

// The standard error box: critical icon, one OK button, plain text, modal. It is
// owned by the open modal window if there is one, else by the given window, so it
// always opens above whatever the user is working in.
void showError(QWidget* owner, const std::string& message);
// The same box for a message of the program's own words, names of any letters among them.
void showNotice(QWidget* owner, const QString& message);

// The box of a failure of something the user did not just ask for, such as a file kept
// in the background: the keyboard stays where it is, so keys being typed go on to the
// window that has them. Stacked above `over`'s window but placed below it (above it
// where the screen has no room below), so the window's display stays in sight; not
// modal, it takes no click or key for its first half second.
void showBackgroundError(QWidget* over, const std::string& message);

// The background failures of one thing kept in the background (the tape, the place):
// each message comes up once until the thing worked again, so a file failing at every
// step gives one box, not one per step, while a new reason still gets its own.
class BackgroundFailure {
public:
    void report(QWidget* over, const std::string& message);
    void worked() { reported_.clear(); }

private:
    std::set<std::string> reported_;
};

// The guard for a step of something kept in the background: a failure ends the step
// as guarded() ends a handler, but goes to `failure`'s background box; a step that
// completes tells `failure` that its thing works again.
template <class F> bool guarded(BackgroundFailure& failure, QWidget* over, F&& step) noexcept {
    try {
        step();
        failure.worked();
        return true;
    } catch (const std::exception& e) {
        failure.report(over, e.what());
    } catch (...) {
        failure.report(over, "Unknown failure");
    }
    return false;
}

// The box of a failure that ends the program during start-up.
void showFatal(const std::string& message);

// Runs one handler; a failure ends it at the failing step and is shown in the
// standard error box. Returns whether the handler completed. No exception escapes,
// so none can reach Qt's event loop.
template <class F> bool guarded(QWidget* owner, F&& handler) noexcept {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showError(owner, e.what());
    } catch (...) {
        showError(owner, "Unknown failure");
    }
    return false;
}

} // namespace quillon
