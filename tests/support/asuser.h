#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace quillon::test {

#ifndef _WIN32
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
#endif

bool isRoot();

// Sessions and CI run as root, whom file modes do not stop. Runs `action` as a user that
// file modes bind: as is when we are not root, otherwise in a child process that drops to
// nobody first. Gives what `action` returned, or a text starting "test:" when the child
// could not run it.
std::string runAsUser(const std::function<std::string()>& action);

} // namespace quillon::test
