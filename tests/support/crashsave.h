#pragma once

#include <array>
#include <functional>
#include <string>

namespace quillon::test {

// A save killed at random moments, for what a crash may leave of ./options.txt.
struct CrashSave {
    // Writes the whole of texts[state] to ./options.txt, state being 0 or 1; runs in a
    // child process that is killed while it saves.
    std::function<void(int state)> save;
    // The file's bytes after save(0) and after save(1); the folder's file holds one of them
    // before the first kill. Left both empty, they are taken from one save(1) and one
    // save(0) run here first, which leaves the file holding texts[0].
    std::array<std::string, 2> texts;
    // Saves as a user that file modes bind (nobody, when we are root).
    bool asUser = false;
    // A file rewritten in place may keep empty lines after its text.
    bool emptyLinesAllowed = false;
    int kills = 300;
};

// Starts a child that saves the two texts in turn without end, kills it with SIGKILL at a
// random moment of its saving, and checks the file and the folder; `kills` times over.
// After each kill the file must hold one of the texts whole, and at most one name the
// folder did not hold before may be left (a temporary file caught before its rename,
// which the next save removes). A last save, left to finish, must leave the folder as it
// was with texts[0] in the file. Gives "" or the first fault, with the random seed.
std::string killWhileSaving(const CrashSave& crash);

} // namespace quillon::test
