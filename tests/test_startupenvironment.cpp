// Start-up as runApplication does it, on the X platform of a private Xvfb, with a launcher's
// start-up id: while the session bus thread may be running (from the opener's constructor
// to its wait()), nothing in the process writes to the environment, since libdbus reads it
// on that thread. Every setenv, unsetenv, putenv and clearenv of the process, Qt's and its
// plugins' included, comes through this program's own definitions below.
#include "platform/sessionbus.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

namespace {

std::atomic<bool> watching{false};
std::mutex writesMutex;
std::vector<std::string> writes; // the variables written while watching

void note(const char* call, const char* name) {
    if (!watching)
        return;
    const std::lock_guard lock(writesMutex);
    writes.push_back(std::string(call) + " " + (name ? name : ""));
}

template <typename Function> Function real(const char* symbol) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

} // namespace

extern "C" {
int setenv(const char* name, const char* value, int overwrite) noexcept {
    note("setenv", name);
    static const auto next = real<int (*)(const char*, const char*, int)>("setenv");
    return next(name, value, overwrite);
}
int unsetenv(const char* name) noexcept {
    note("unsetenv", name);
    static const auto next = real<int (*)(const char*)>("unsetenv");
    return next(name);
}
int putenv(char* text) noexcept {
    note("putenv", text);
    static const auto next = real<int (*)(char*)>("putenv");
    return next(text);
}
int clearenv() noexcept {
    note("clearenv", nullptr);
    static const auto next = real<int (*)()>("clearenv");
    return next();
}
}

namespace quillon {
namespace {

// A private X server on a display number it picks itself.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buffer[16] = {};
        ssize_t got = 0;
        while (pid_ > 0 && got < static_cast<ssize_t>(sizeof buffer) - 1) {
            const ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
            if (n <= 0 || buffer[got + n - 1] == '\n') {
                got += n > 0 ? n : 0;
                break;
            }
            got += n;
        }
        close(fds[0]);
        if (got > 1)
            display_ = ":" + std::string(buffer, got - 1);
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(StartUpEnvironment, NothingWritesWhileTheBusThreadMayRun) {
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("AT_SPI_BUS_ADDRESS");
    setenv("DESKTOP_STARTUP_ID", "quillon-test_TIME42", 1);
    // The platform comes from the command line, as a user may give it.
    char name[] = "quillon";
    char option[] = "-platform";
    char platform[] = "xcb";
    char* argv[] = {name, option, platform, nullptr};
    int argc = 3;

    SessionBusOpener bus(argc, argv);
    watching = true;
    {
        QApplication app(argc, argv);
        watching = false;
        bus.wait();
        EXPECT_EQ(writes, std::vector<std::string>{});

        // The id reached the X platform, which sends it when the window shows, and is not
        // left for children to inherit.
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        ASSERT_NE(native, nullptr);
        EXPECT_STREQ(static_cast<const char*>(native->nativeResourceForIntegration("startupid")),
                     "quillon-test_TIME42");
        EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
    }
}

} // namespace
} // namespace quillon
