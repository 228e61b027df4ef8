#pragma once

#include <string>

namespace quillon {

// A data file's bytes, read with readWholeFile's checks; its failures are the messages
// the program shows for every data file: "Cannot open file <path>", "File too large:
// <path> (over 64 MiB)", "Cannot read <path>: <reason>".
std::string readDataFile(const std::string& path);
// "Cannot open file <path>", followed by the reason unless that is a missing file or
// folder or a refusal.
std::string cannotOpen(const std::string& path, const class IoError& error);

// Where a folder takes no new file but lets the file be rewritten, saveFile may rewrite
// it in place, or must refuse.
enum class InPlace { Allowed, Refused };

// Replaces the file as a whole with `bytes`, as StringList::saveLines does: a new file
// beside it, synced and renamed over it, so a failure leaves the old file whole. With
// InPlace::Allowed a folder that refuses the new file for permission has the file
// rewritten in place instead, and a write that fails part way puts the old bytes back;
// with InPlace::Refused the save then fails and the file stays as it was. Every failure
// is "Cannot create file <path>: <reason>", the reason in the system's words; a folder
// sync that fails after the file was replaced is "Cannot sync the folder of <path>:
// <reason>". The file is replaced under no lock: a file that copies share is saved
// through changeFile (core/filelock.h).
void saveFile(const std::string& path, const std::string& bytes, InPlace inPlace);

// Syncs the folder that holds `path`, so that a file made there lasts through a power
// cut; a failure throws Error "Cannot sync the folder of <path>: <reason>".
void syncFolderOf(const std::string& path);
// The same for a folder named apart from the path the message quotes.
void syncFolder(const std::string& path, const std::string& folder);

} // namespace quillon
