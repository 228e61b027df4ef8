#pragma once

#include <string>

namespace quillon {

// A data file's bytes, read with readWholeFile's checks; its failures are the messages
// the program shows for every data file: "Cannot open file <path>", "File too large:
// <path> (over 64 MiB)", "Stream read error".
std::string readDataFile(const std::string& path);

// Where a folder takes no new file but lets the file be rewritten, saveFile may rewrite
// it in place, or must refuse.
enum class InPlace { Allowed, Refused };

// Replaces the file as a whole with `bytes`, as StringList::saveLines does: a new file
// beside it, synced and renamed over it, so a failure leaves the old file whole. With
// InPlace::Allowed a folder that refuses the new file for permission has the file
// rewritten in place instead; with InPlace::Refused the save then fails ("Cannot create
// file <path>") and the file stays as it was.
void saveFile(const std::string& path, const std::string& bytes, InPlace inPlace);

#ifndef _WIN32
// Syncs the folder that holds `path`, so that a file made there lasts through a power
// cut; a folder that cannot be opened or synced is passed over.
void syncFolderOf(const std::string& path);
#endif

} // namespace quillon
