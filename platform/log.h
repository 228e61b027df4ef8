#pragma once

#include <QLoggingCategory>

namespace quillon {

// What the program does quietly: each fallback it takes where the system lacks something,
// and each failure the player is not shown. All are off unless QT_LOGGING_RULES turns
// them on ("quillon.*=true"); a message that is off costs one check of its category.
//   quillon.platform  the platform plugin chosen at start-up, the early session bus, the
//                     running mark and close request installers look for
//   quillon.window    window moves: the window manager's own, or following the pointer;
//                     a kept place or an opacity passed over at start-up; dialogs over
//                     the windows that stay on top (Windows)
//   quillon.keys      the show/hide key: its back-end, the X server, the portal, a stored
//                     key that is no key
//   quillon.fonts     the classic faces and the font preparation thread
Q_DECLARE_LOGGING_CATEGORY(logPlatform)
Q_DECLARE_LOGGING_CATEGORY(logWindow)
Q_DECLARE_LOGGING_CATEGORY(logKeys)
Q_DECLARE_LOGGING_CATEGORY(logFonts)

} // namespace quillon
