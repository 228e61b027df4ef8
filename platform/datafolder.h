#pragma once

#include <QString>

namespace quillon {

// Where the program may keep its data files: options.txt, the item lists, readme.txt and
// the kept tape. One source file per system says which of them it is (datafolder_unix.cpp,
// datafolder_win.cpp).
struct DataPlaces {
    QString current; // the current directory when the program starts
    QString program; // the folder that holds the program
    QString user;    // the user's own folder for the program's data
};

// The places on this system: on Windows the program's folder and %APPDATA%\Quillon beside
// the current one; elsewhere the current one alone.
DataPlaces systemDataPlaces();

// The folder the data files are kept in. Outside Windows always the current one: the
// launcher starts the program in the user's own folder. On Windows the current one when it
// holds options.txt; else the program's folder when it holds options.txt (a copy unpacked
// from the zip); else the user's folder, made where missing, with every data file it lacks
// copied from the "defaults" folder beside the program. A user's folder that cannot be made
// leaves the current one, and a default that cannot be copied stays missing; both logged.
QString chooseDataFolder(const DataPlaces& places);

// Makes the chosen folder the current directory, where every data file is opened by its
// name; once at start-up, before anything reads one.
void enterDataFolder();

// Whether file names differ by letter case alone on this system.
bool namesDifferInCase();

// The words for a save refused because the data folder takes no file at all, naming the
// folder and what the player can do; empty where such a save is reported as any failure,
// one box for each.
QString refusedFolderNotice(const QString& folder);

} // namespace quillon
