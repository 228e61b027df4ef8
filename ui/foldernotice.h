#pragma once

#include <functional>

class QWidget;

namespace quillon {

// Runs `save`, one of the program's saves in its data folder. Where it fails and the
// folder takes no file at all (a copy unpacked into C:\Program Files), the folder is named
// once per session, in words the player can act on, and the call returns as if the save
// had been done, so the session goes on with what the player chose; later such failures
// are only logged. Any other failure is thrown on, and so is every failure where the system
// has no such words (refusedFolderNotice).
void saveInDataFolder(QWidget* owner, const std::function<void()>& save);

// The same for a save whose edits nothing else keeps (the list editor's OK): where the
// folder takes no file, the failure is thrown on as the folder's notice, each time, so that
// the edits stay in view to be copied or cancelled; the other saves then say no more.
void saveEditsInDataFolder(const std::function<void()>& save);

// A new session: the folder is named again at its first refusal.
void resetFolderNotice();

} // namespace quillon
