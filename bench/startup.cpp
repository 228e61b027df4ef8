// Start-up and memory of the real program against the bare-window floor and against the
// peer calculators installed here, on a private Xvfb: time from fork to the map of the
// first top-level window, and peak resident memory.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kLaunchTimeout = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(300);
// A multiple of the programs' count (two, three or four), so each starts as many rounds.
constexpr int kDefaultRounds = 24;

// Every process started here, so that any way out takes them down too.
std::vector<pid_t> children;

void forget(pid_t pid) {
    children.erase(std::remove(children.begin(), children.end(), pid), children.end());
}

// Ends one process: SIGTERM, then SIGKILL if it lingers.
void stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            forget(pid);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    forget(pid);
}

void stopAll() {
    while (!children.empty())
        stop(children.back());
}

void onSignal(int signal) {
    // Only async-signal-safe calls: the processes get no grace here.
    for (pid_t pid : children)
        kill(pid, SIGKILL);
    _exit(128 + signal);
}

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Starts Xvfb on a display number of its own choosing and returns that number.
int startServer() {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    children.push_back(pid);
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + kLaunchTimeout;
    while (number.empty() || number.back() != '\n') {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, remainingMs(deadline)) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n')
        throw std::runtime_error("Xvfb did not start");
    return std::stoi(number);
}

struct Launch {
    double mapMs;
    double peakMiB;
};

class Bench {
public:
    Bench(int display, fs::path data)
        : display_(":" + std::to_string(display)), data_(std::move(data)) {
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("cannot connect to " + display_);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Before any child starts, so no map can slip by unseen.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_request_check(
            connection_,
            xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
        if (error) {
            free(error);
            throw std::runtime_error("cannot watch the root window");
        }
    }
    ~Bench() { xcb_disconnect(connection_); }

    // Every program gets the same home, made for this run, so the peers find their own
    // settings from the untimed first launch and touch nothing of the user's.
    void setHome(fs::path home) { home_ = std::move(home); }

    Launch run(const std::string& program) {
        const fs::path folder = makeFolder();
        drainEvents();
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid < 0) {
            fs::remove_all(folder);
            throw std::runtime_error("fork failed");
        }
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0)
                _exit(127);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            if (!home_.empty()) {
                setenv("HOME", home_.c_str(), 1);
                for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
                    unsetenv(name);
            }
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
        const std::optional<Clock::time_point> mapped = waitForMap(pid, start + kLaunchTimeout);
        std::optional<double> peak;
        if (mapped) {
            std::this_thread::sleep_for(kSettle);
            peak = peakMiB(pid);
        }
        stop(pid);
        fs::remove_all(folder);
        if (!mapped)
            throw std::runtime_error(program +
                                     " mapped no window: it exited first or took over 10 s");
        if (!peak)
            throw std::runtime_error("cannot read the peak memory of " + program);
        return {std::chrono::duration<double, std::milli>(*mapped - start).count(), *peak};
    }

private:
    // A fresh copy of the data files for each launch, so no run sees another's writes.
    fs::path makeFolder() const {
        std::string pattern = (fs::temp_directory_path() / "quillon-startup-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        const fs::path folder = pattern;
        for (const auto& entry : fs::directory_iterator(data_))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), folder / entry.path().filename());
        return folder;
    }

    void drainEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            free(event);
    }

    std::optional<Clock::time_point> waitForMap(pid_t pid, Clock::time_point deadline) {
        const int fd = xcb_get_file_descriptor(connection_);
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool top = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                 reinterpret_cast<xcb_map_notify_event_t*>(event)->event == root_;
                free(event);
                if (top)
                    return Clock::now();
            }
            if (xcb_connection_has_error(connection_))
                throw std::runtime_error("lost the X connection");
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                forget(pid);
                return std::nullopt;
            }
            const int left = remainingMs(deadline);
            if (left == 0)
                return std::nullopt;
            // Short slices, so a child that dies before mapping is noticed soon.
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, std::min(left, 50));
        }
    }

    static std::optional<double> peakMiB(pid_t pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0)
                return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        return std::nullopt;
    }

    std::string display_;
    fs::path data_;
    fs::path home_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s [rounds] [quillon floor data-folder]\n", self);
    return 2;
}

// The desktop calculators a player might run instead, by their program names; those
// installed are measured alongside. Nothing is installed here.
struct Peer {
    const char* name;
    const char* program;
};
const Peer kPeers[] = {{"galculator", "galculator"}, {"SpeedCrunch", "speedcrunch"}};

std::optional<std::string> onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

struct Series {
    std::string name;
    std::string program;
    std::vector<double> map;
    std::vector<double> memory;
};

} // namespace

int main(int argc, char** argv) {
    int rounds = kDefaultRounds;
    int at = 1;
    if (argc == 2 || argc == 5)
        rounds = std::atoi(argv[at++]);
    std::string quillon = QUILLON_PROGRAM, floor = FLOOR_PROGRAM, data = QUILLON_DATA;
    if (argc - at == 3) {
        // Absolute, because each launch runs in a folder of its own.
        quillon = fs::absolute(argv[at]).string();
        floor = fs::absolute(argv[at + 1]).string();
        data = argv[at + 2];
    } else if (argc != at) {
        return usage(argv[0]);
    }
    if (rounds < 1)
        return usage(argv[0]);

    struct sigaction action {};
    action.sa_handler = onSignal;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);

    std::vector<Series> series = {{"quillon", quillon, {}, {}}, {"floor", floor, {}, {}}};
    for (const Peer& peer : kPeers)
        if (const auto program = onPath(peer.program))
            series.push_back({peer.name, *program, {}, {}});
    std::string home = (fs::temp_directory_path() / "quillon-startup-home-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        std::fprintf(stderr, "bench_startup: cannot make a temporary home\n");
        return 1;
    }
    struct RemoveHome {
        std::string path;
        ~RemoveHome() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeHome{home};

    try {
        Bench bench(startServer(), data);
        bench.setHome(home);
        // One untimed launch each, so all find the libraries and fonts in the page cache
        // and the peers have written their first-run settings.
        bench.run(quillon);
        bench.run(floor);
        for (size_t i = 2; i < series.size();) {
            try {
                bench.run(series[i].program);
                ++i;
            } catch (const std::exception& e) {
                std::printf("peer %s: left out: %s\n", series[i].name.c_str(), e.what());
                series.erase(series.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Each round starts with the next program. In a fixed order a program always follows
        // the same other one and inherits its after-effects every time (the X server still
        // freeing the last client's resources, the kernel its memory); rotating spreads them
        // over all.
        for (int i = 0; i < rounds; ++i)
            for (size_t k = 0; k < series.size(); ++k) {
                Series& s = series[(k + static_cast<size_t>(i)) % series.size()];
                const Launch launch = bench.run(s.program);
                s.map.push_back(launch.mapMs);
                s.memory.push_back(launch.peakMiB);
            }
        const double ta = median(series[0].map), tb = median(series[1].map);
        const double ma = median(series[0].memory), mb = median(series[1].memory);
        std::printf("medians of %d interleaved launches each\n", rounds);
        std::printf("start-up to map: quillon %.1f ms, floor %.1f ms, ratio %.2f\n", ta, tb,
                    ta / tb);
        std::printf("peak memory: quillon %.1f MiB, floor %.1f MiB, ratio %.2f\n", ma, mb, ma / mb);
        const Series* leanest = nullptr;
        for (size_t i = 2; i < series.size(); ++i) {
            const Series& s = series[i];
            const double t = median(s.map), m = median(s.memory);
            std::printf("peer %s: start-up %.1f ms, ratio %.2f to the floor; peak memory %.1f "
                        "MiB, ratio %.2f to the floor\n",
                        s.name.c_str(), t, t / tb, m, m / mb);
            if (!leanest || m < median(leanest->memory))
                leanest = &s;
        }
        if (leanest)
            std::printf("peak memory against the leanest peer (%s): ratio %.2f\n",
                        leanest->name.c_str(), ma / median(leanest->memory));
        else
            std::printf("peers: none of galculator, speedcrunch is installed\n");
    } catch (const std::exception& e) {
        stopAll();
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
    stopAll();
    return 0;
}
