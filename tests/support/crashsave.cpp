/*
 * Tests how a save survives being killed, by running it in forked children and comparing the file
 * and the folder's names afterwards. killWhileSaving fixes the two accepted texts and the starting
 * names, then for each round forks a child, waits on a pipe for its first finished save, sleeps a
 * random time and kills it. The child must be reaped before the file is read, so that nothing is
 * still writing. A last child that makes one save and exits shows that saving still works on
 * whatever the kills left.
 */
#include "tests/support/crashsave.h"

#include "tests/support/asuser.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <exception>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillon::test {

namespace {

std::set<std::string> namesHere() {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(".")) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

// A file that cannot be opened reads as "", just like an empty one, so a missing file fails the
// checks unless an accepted text is itself empty.
std::string fileHere() {
    std::ifstream in("options.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool onlyEmptyLines(std::string_view bytes) {
    return bytes.find_first_not_of("\r\n") == std::string_view::npos;
}

// With the text "A=1\n", the bytes "A=1\n\r\n" pass only when emptyLinesAllowed is set, while
// "A=1\nB" fails either way, as something other than line ends follows the text.
bool whole(const std::string& bytes, const CrashSave& crash) {
    for (const std::string& text : crash.texts) {
        if (bytes == text)
            return true;
        if (crash.emptyLinesAllowed && bytes.starts_with(text) &&
            onlyEmptyLines(std::string_view(bytes).substr(text.size())))
            return true;
    }
    return false;
}

void send(int fd, const std::string& message) {
    std::size_t done = 0;
    while (done < message.size()) {
        const ssize_t n = ::write(fd, message.data() + done, message.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::string receive(int fd) {
    std::string message;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        message.append(buffer, static_cast<std::size_t>(n));
    return message;
}

// A child saving the texts in turn from `first`, as the chosen user. It reports "r" once
// its first save is done, or what failed, and saves on until it is killed; `endless`
// false ends it after that first save.
pid_t startSaving(const CrashSave& crash, int first, bool endless, int& report) {
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    const pid_t child = ::fork();
    // The parent's way out, taken for a failed fork too, which hands -1 to the caller. The write
    // end is closed here so that reading the report can reach end of file once the child is gone.
    if (child != 0) {
        ::close(ends[1]);
        report = ends[0];
        return child;
    }
    ::close(ends[0]);
    if (crash.asUser && isRoot() &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0)) {
        send(ends[1], "cannot drop privileges");
        ::_exit(1);
    }
    try {
        crash.save(first);
        send(ends[1], "r");
        // Starting from 1, the saves run 1, 0, 1, 0 and so on, so a kill can catch the change in
        // either direction.
        for (int state = 1 - first; endless; state = 1 - state)
            crash.save(state);
    } catch (const std::exception& e) {
        send(ends[1], std::string("save failed: ") + e.what());
        ::_exit(1);
    }
    ::_exit(0);
}

} // namespace

std::string killWhileSaving(const CrashSave& given) {
    CrashSave crash = given;
    if (crash.texts[0].empty() && crash.texts[1].empty()) {
        try {
            // State 0 is saved last, so the file holds texts[0] when the rounds begin.
            for (const int state : {1, 0}) {
                crash.save(state);
                crash.texts[static_cast<std::size_t>(state)] = fileHere();
            }
        } catch (const std::exception& e) {
            return std::string("the saves before the kills failed: ") + e.what();
        }
    }
    const unsigned seed = std::random_device{}();
    const std::string where = " (seed " + std::to_string(seed) + ")";
    std::mt19937 random(seed);
    // Taken after those first saves, so a file they created counts as having been there before.
    const std::set<std::string> before = namesHere();
    if (!whole(fileHere(), crash))
        return "the file holds neither text before the first kill";

    for (int kill = 0; kill < crash.kills; ++kill) {
        int report = -1;
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = startSaving(crash, kill % 2, true, report);
        if (child < 0)
            return "cannot start a child";
        char ready = 0;
        // Blocks until the child reports or its end of the pipe closes. A child that dies without
        // a word gives end of file, and ready stays 0.
        const bool saving = ::read(report, &ready, 1) == 1 && ready == 'r';
        // Killed within about two saves after the first, so the moment falls anywhere in
        // one, whatever this machine's speed.
        const auto firstSave = std::chrono::steady_clock::now() - started;
        if (saving) {
            const auto span = std::chrono::duration_cast<std::chrono::microseconds>(firstSave);
            // A first save measured at 400 microseconds, fork included, gives a delay of 0 to 800;
            // one of 10 gives 0 to 50, the least range used.
            std::uniform_int_distribution<long> delay(0, std::max<long>(2 * span.count(), 50));
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The first byte of an error text was already taken by the read into ready, so it is put
        // back in front of the rest.
        const std::string message =
            saving ? std::string()
                   : (ready != 0 ? std::string(1, ready) : std::string()) + receive(report);
        ::close(report);
        // A child that exited before the SIGKILL keeps its own exit status until it is reaped, so
        // this also catches one that failed after reporting "r".
        if (!saving || !WIFSIGNALED(status))
            return "kill " + std::to_string(kill) + ": the child ended by itself: " + message;

        const std::string bytes = fileHere();
        if (!whole(bytes, crash))
            return "kill " + std::to_string(kill) + " left neither text whole" + where + ":\n" +
                   bytes;
        std::set<std::string> added;
        // Compared with the names before the first kill, not the previous one, so leftovers that
        // pile up over the rounds exceed the one allowed.
        std::ranges::set_difference(namesHere(), before, std::inserter(added, added.end()));
        if (added.size() > 1)
            return "kill " + std::to_string(kill) + " left " + std::to_string(added.size()) +
                   " new names in the folder, such as " + *added.begin() + where;
    }

    int report = -1;
    const pid_t child = startSaving(crash, 0, false, report);
    if (child < 0)
        return "cannot start a child";
    const std::string message = receive(report);
    ::close(report);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (message != "r" || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the last save failed: " + message;
    // A save that keeps the file's other lines keeps the empty lines a killed in-place
    // rewrite left at the end, too.
    const std::string last = fileHere();
    // Stricter than whole(): this child saved state 0 alone, so finding texts[1] means that its
    // save did not take effect.
    const bool lastWhole = last == crash.texts[0] ||
                           (crash.emptyLinesAllowed && last.starts_with(crash.texts[0]) &&
                            onlyEmptyLines(std::string_view(last).substr(crash.texts[0].size())));
    if (!lastWhole)
        return "the last save did not leave its text";
    if (namesHere() != before)
        return "the last save left the folder with other names than before" + where;
    return {};
}

} // namespace quillon::test
