#pragma once

#include <thread>

namespace quillon {

// Opens the D-Bus session bus on a thread of its own while the application object starts.
// Qt's screen reader bridge opens that bus, and waits for it, as soon as the first control
// is made; without a bus in the environment that wait is a failed attempt to launch one.
// Begun before the QApplication, the connection is ready when the bridge asks for it, and
// the bridge shares it. Skipped where the bridge would not use it: on platforms without
// one, or when AT_SPI_BUS_ADDRESS names the accessibility bus itself.
class SessionBusOpener {
public:
    SessionBusOpener();
    ~SessionBusOpener();
    SessionBusOpener(const SessionBusOpener&) = delete;
    SessionBusOpener& operator=(const SessionBusOpener&) = delete;

    // Waits until the connection is made or has failed.
    void wait();

private:
    std::thread thread_;
};

} // namespace quillon
