#pragma once

namespace quillon {

// Whether `err` is one of the errno values, beyond those every system names, of a network
// file system whose server went away.
bool serverGone(int err);

} // namespace quillon
