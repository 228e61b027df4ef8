#include "platform/instance.h"

#include "platform/log.h"

#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

namespace quillon {

namespace {
// In the session's own namespace: every copy the player runs shares the two, and the
// installer, which runs in the same session, finds them.
constexpr wchar_t kRunningMutex[] = L"Local\\Quillon.Running";
constexpr wchar_t kCloseEvent[] = L"Local\\Quillon.Close";
} // namespace

struct RunningInstance::Held {
    // Never closed: the mutex goes with the process, so that an installer that sees it
    // gone finds the program's libraries unmapped too.
    HANDLE mutex = nullptr;
    HANDLE event = nullptr;
    std::unique_ptr<QWinEventNotifier> notifier;

    ~Held() {
        notifier.reset();
        if (event)
            CloseHandle(event);
    }
};

RunningInstance::RunningInstance(std::function<void()> onCloseRequest)
    : held_(std::make_unique<Held>()) {
    // Not owned: several copies may run at once, and each one's handle keeps the name.
    held_->mutex = CreateMutexW(nullptr, FALSE, kRunningMutex);
    if (!held_->mutex)
        qCWarning(logPlatform,
                  "Cannot create the running mutex (error %lu); an installer "
                  "will not see this copy",
                  GetLastError());
    // Manual reset: one request reaches every copy; the installer resets it afterwards.
    held_->event = CreateEventW(nullptr, TRUE, FALSE, kCloseEvent);
    if (!held_->event) {
        qCWarning(logPlatform,
                  "Cannot create the close event (error %lu); an installer "
                  "cannot ask this copy to close",
                  GetLastError());
        return;
    }
    held_->notifier = std::make_unique<QWinEventNotifier>(held_->event);
    QObject::connect(held_->notifier.get(), &QWinEventNotifier::activated,
                     [notifier = held_->notifier.get(), onCloseRequest](HANDLE) {
                         // The event stays set while the installer waits: looked at again
                         // a second later, for a request the program could not follow yet.
                         notifier->setEnabled(false);
                         QTimer::singleShot(1000, notifier,
                                            [notifier] { notifier->setEnabled(true); });
                         onCloseRequest();
                     });
}

RunningInstance::~RunningInstance() = default;

} // namespace quillon
