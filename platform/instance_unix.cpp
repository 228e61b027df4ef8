#include "platform/instance.h"

namespace quillon {

// Packages replace a running program's files without asking it anything.
struct RunningInstance::Held {};

RunningInstance::RunningInstance(std::function<void()>) {}

RunningInstance::~RunningInstance() = default;

} // namespace quillon
