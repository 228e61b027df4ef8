// Start-up and memory of the real program against the bare-window floor and against the
// peer calculators installed here, on a private Xvfb: time from fork to the map of the
// first top-level window, time to its final pixels as the X server holds them, the
// frames shown before those, and peak resident memory. With --desktop a private session
// bus and openbox run on the same server, as on most users' desktops.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
// A picture unchanged this long is final. Shorter than any text cursor's blink, which
// would otherwise count as frames for ever.
constexpr auto kStable = std::chrono::milliseconds(300);
// How often the window's picture is read after its map.
constexpr auto kPoll = std::chrono::milliseconds(2);
constexpr auto kSettleTimeout = std::chrono::seconds(5);
// A multiple of the programs' count (two, three or four), so each starts as many rounds.
// 48 rather than 24: the ratios of single runs spread by about 0.05 either way at 24.
constexpr int kDefaultRounds = 48;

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

// Starts a server that writes one line to the descriptor named in its arguments once it
// is ready, and returns that line. `arguments` makes the command line from that
// descriptor's number.
std::string startAndReadLine(const std::function<std::vector<std::string>(int fd)>& arguments) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const std::vector<std::string> words = arguments(fds[1]);
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    children.push_back(pid);
    close(fds[1]);
    std::string line;
    const auto deadline = Clock::now() + kLaunchTimeout;
    while (line.empty() || line.back() != '\n') {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, remainingMs(deadline)) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        line += c;
    }
    close(fds[0]);
    if (line.empty() || line.back() != '\n')
        throw std::runtime_error(words[0] + " did not start");
    line.pop_back();
    return line;
}

// Starts Xvfb on a display number of its own choosing and returns that number.
int startServer() {
    return std::stoi(startAndReadLine([](int fd) {
        return std::vector<std::string>{"Xvfb", "-displayfd",  std::to_string(fd), "-screen",
                                        "0",    "1024x768x24", "-nolisten",        "tcp"};
    }));
}

// Starts a private session bus and returns its address.
std::string startBus(const fs::path& folder) {
    return startAndReadLine([&folder](int fd) {
        return std::vector<std::string>{"dbus-daemon",
                                        "--session",
                                        "--nofork",
                                        "--nopidfile",
                                        "--address=unix:dir=" + folder.string(),
                                        "--print-address=" + std::to_string(fd)};
    });
}

struct Launch {
    double mapMs;
    double finalMs;
    int framesBefore; // pictures shown between the map and the final one
    double peakMiB;
};

// One reading of a window's picture.
struct Picture {
    uint16_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    bool operator==(const Picture&) const = default;
    // One colour all over: the window's background before anything is painted.
    bool blank() const {
        for (size_t i = 4; i + 4 <= pixels.size(); i += 4)
            if (std::memcmp(&pixels[i], pixels.data(), 4) != 0)
                return false;
        return true;
    }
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
            if (bus_.empty())
                unsetenv("DBUS_SESSION_BUS_ADDRESS");
            else
                setenv("DBUS_SESSION_BUS_ADDRESS", bus_.c_str(), 1);
            if (!home_.empty()) {
                setenv("HOME", home_.c_str(), 1);
                for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
                    unsetenv(name);
            }
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
        std::optional<Mapped> mapped;
        std::optional<Settled> settled;
        std::optional<double> peak;
        for (bool gone = true; gone;) {
            mapped = waitForMap(pid, start + kLaunchTimeout);
            if (!mapped)
                break;
            settled = waitForFinal(pid, mapped->window, gone);
        }
        // The picture has stood still kStable since its last change.
        if (settled)
            peak = peakMiB(pid);
        stop(pid);
        fs::remove_all(folder);
        if (!mapped)
            throw std::runtime_error(program +
                                     " mapped no window: it exited first or took over 10 s");
        if (!settled)
            throw std::runtime_error(program + "'s picture did not settle: it exited first or "
                                               "kept changing for 5 s");
        if (!peak)
            throw std::runtime_error("cannot read the peak memory of " + program);
        const auto ms = [start](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - start).count();
        };
        return {ms(mapped->at), ms(settled->at), settled->framesBefore, *peak};
    }

    // Children started from here on find this bus; without one they are given none.
    void setBus(std::string address) { bus_ = std::move(address); }

    // Starts openbox on the server and waits until it manages the screen.
    void startWindowManager() {
        const xcb_atom_t selection = atom("WM_S0");
        const pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("fork failed");
        if (pid == 0) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            setenv("DISPLAY", display_.c_str(), 1);
            if (!home_.empty())
                setenv("HOME", home_.c_str(), 1);
            if (!bus_.empty())
                setenv("DBUS_SESSION_BUS_ADDRESS", bus_.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
        const auto deadline = Clock::now() + kLaunchTimeout;
        while (Clock::now() < deadline) {
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                connection_, xcb_get_selection_owner(connection_, selection), nullptr);
            const bool managed = owner && owner->owner != XCB_NONE;
            free(owner);
            if (managed) {
                // Whatever it mapped of its own is no launch's window.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                drainEvents();
                return;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                forget(pid);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error("openbox did not take the screen");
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

    struct Mapped {
        Clock::time_point at;
        // The top-level window: the program's own, or the frame a window manager put it in.
        xcb_window_t window;
    };

    struct Settled {
        Clock::time_point at; // when the final picture was first read
        int framesBefore;
    };

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        if (!reply)
            throw std::runtime_error(std::string("cannot intern ") + name);
        const xcb_atom_t result = reply->atom;
        free(reply);
        return result;
    }

    // The window's picture as the server holds it, children included; none while the
    // window cannot be read (being unmapped or resized under the request).
    std::optional<Picture> readPicture(xcb_window_t window) {
        const auto geometryCookie = xcb_get_geometry(connection_, window);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, geometryCookie, nullptr);
        if (!geometry)
            return std::nullopt;
        Picture picture;
        picture.width = geometry->width;
        picture.height = geometry->height;
        // Only the planes of the window's depth; the others read back undefined.
        const uint32_t planes = geometry->depth >= 32 ? ~0u : (1u << geometry->depth) - 1;
        free(geometry);
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              picture.width, picture.height, planes),
                                nullptr);
        if (!image)
            return std::nullopt;
        const uint8_t* data = xcb_get_image_data(image);
        picture.pixels.assign(data, data + xcb_get_image_data_length(image));
        free(image);
        return picture;
    }

    // Reads the picture every kPoll until it has stood still for kStable, and returns
    // when its last change was first seen and how many pictures with anything in them
    // came before it.
    // Sets gone, and returns none, when no picture of the window can be read for kStable
    // after its map: Wine maps windows of its own, short-lived or off the screen, before
    // a program's.
    std::optional<Settled> waitForFinal(pid_t pid, xcb_window_t window, bool& gone) {
        const auto mappedAt = Clock::now();
        const auto deadline = mappedAt + kSettleTimeout;
        std::optional<Picture> last;
        Clock::time_point changed = Clock::now();
        int shown = 0; // pictures with anything in them, the current one included
        gone = false;
        while (Clock::now() < deadline) {
            std::optional<Picture> picture = readPicture(window);
            const auto now = Clock::now();
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                forget(pid);
                return std::nullopt;
            }
            if (!picture && !last && now - mappedAt >= kStable) {
                gone = true;
                return std::nullopt;
            }
            if (picture && picture != last) {
                changed = now;
                if (!picture->blank())
                    ++shown;
                last = std::move(picture);
            } else if (last && now - changed >= kStable) {
                return Settled{changed, std::max(0, shown - (last->blank() ? 0 : 1))};
            }
            std::this_thread::sleep_for(kPoll);
        }
        return std::nullopt;
    }

    std::optional<Mapped> waitForMap(pid_t pid, Clock::time_point deadline) {
        const int fd = xcb_get_file_descriptor(connection_);
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::optional<Mapped> top;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (map->event == root_)
                        top = Mapped{Clock::now(), map->window};
                }
                free(event);
                if (top)
                    return top;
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
    std::string bus_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s [--desktop] [--no-peers] [rounds] [quillon floor data-folder]\n", self);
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
    std::vector<double> final;
    std::vector<double> frames;
    std::vector<double> memory;
};

// A fresh private folder for this run, removed on any way out but a signal.
struct TempFolder {
    std::string path;
    explicit TempFolder(const char* name) {
        path = (fs::temp_directory_path() / name).string() + "-XXXXXX";
        if (!mkdtemp(path.data()))
            throw std::runtime_error("cannot make a temporary folder");
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

} // namespace

int main(int argc, char** argv) {
    int at = 1;
    bool desktop = false, peers = true;
    for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
        if (std::strcmp(argv[at], "--desktop") == 0)
            desktop = true;
        else if (std::strcmp(argv[at], "--no-peers") == 0)
            peers = false; // as for two programs that are no Linux programs themselves
        else
            return usage(argv[0]);
    }
    int rounds = kDefaultRounds;
    if (argc - at == 1 || argc - at == 4)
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

    std::vector<Series> series = {{"quillon", quillon, {}, {}, {}, {}},
                                  {"floor", floor, {}, {}, {}, {}}};
    for (const Peer& peer : kPeers)
        if (const auto program = peers ? onPath(peer.program) : std::nullopt)
            series.push_back({peer.name, *program, {}, {}, {}, {}});

    try {
        const TempFolder home("quillon-startup-home");
        const TempFolder busFolder("quillon-startup-bus");
        Bench bench(startServer(), data);
        bench.setHome(home.path);
        if (desktop) {
            bench.setBus(startBus(busFolder.path));
            bench.startWindowManager();
        }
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
                s.final.push_back(launch.finalMs);
                s.frames.push_back(launch.framesBefore);
                s.memory.push_back(launch.peakMiB);
            }
        const Series& q = series[0];
        const Series& f = series[1];
        const double fa = median(q.final), fb = median(f.final);
        const double ta = median(q.map), tb = median(f.map);
        const double ma = median(q.memory), mb = median(f.memory);
        const auto most = [](const std::vector<double>& v) {
            return *std::max_element(v.begin(), v.end());
        };
        std::printf("medians of %d interleaved launches each%s\n", rounds,
                    desktop ? ", with a session bus and openbox" : "");
        std::printf("start-up to the final frame: quillon %.1f ms, floor %.1f ms, ratio %.2f\n", fa,
                    fb, fa / fb);
        std::printf("start-up to map: quillon %.1f ms, floor %.1f ms, ratio %.2f\n", ta, tb,
                    ta / tb);
        std::printf("frames before the final one: quillon %.0f (at most %.0f), floor %.0f (at "
                    "most %.0f)\n",
                    median(q.frames), most(q.frames), median(f.frames), most(f.frames));
        std::printf("peak memory: quillon %.1f MiB, floor %.1f MiB, ratio %.2f\n", ma, mb, ma / mb);
        const Series* leanest = nullptr;
        for (size_t i = 2; i < series.size(); ++i) {
            const Series& s = series[i];
            const double t = median(s.final), m = median(s.memory);
            std::printf("peer %s: final frame %.1f ms, ratio %.2f to the floor; map %.1f ms; "
                        "frames before the final one %.0f; peak memory %.1f MiB, ratio %.2f to "
                        "the floor\n",
                        s.name.c_str(), t, t / fb, median(s.map), median(s.frames), m, m / mb);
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
