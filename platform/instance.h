#pragma once

#include <functional>
#include <memory>

namespace quillon {

// The running program as the installer and the uninstaller see it: while an object of
// this class lives, a named object of the desktop session says that Quillon runs, and a
// request to close, sent by them before they replace or remove its files, calls
// `onCloseRequest` on the GUI thread. One implementation per system, chosen by the build:
// instance_win.cpp holds the named mutex "Local\Quillon.Running" and waits on the named
// event "Local\Quillon.Close" (packaging/windows/installer.nsi.in names the same two);
// instance_unix.cpp does nothing, as nothing installs over a running copy there.
class RunningInstance {
public:
    explicit RunningInstance(std::function<void()> onCloseRequest);
    ~RunningInstance();
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

} // namespace quillon
