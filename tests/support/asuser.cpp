/*
 * Runs the action directly, or for root in a forked child without root's rights, whose string
 * comes back over a pipe that the parent empties before it reaps the child.
 */
#include "tests/support/asuser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::test {

bool isRoot() {
    return ::geteuid() == 0;
}

std::string runAsUser(const std::function<std::string()>& action) {
    if (!isRoot())
        return action();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "test: no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string message;
        // Groups go first and the user id last, since giving up root takes away the right to
        // change the others.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            message = "test: cannot drop privileges";
        else
            message = action();
        const char* data = message.data();
        size_t left = message.size();
        while (left > 0) {
            const ssize_t n = ::write(pipeEnds[1], data, left);
            if (n <= 0)
                break;
            data += n;
            left -= static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string message;
    char buffer[256];
    ssize_t n = 0;
    // Reading to end of file before waitpid matters: a message larger than the pipe holds would
    // otherwise leave the child stuck in write and the parent waiting for it.
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "test: child failed";
    return message;
}

} // namespace quillon::test
