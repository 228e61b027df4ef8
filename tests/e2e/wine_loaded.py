"""Compares the libraries a Windows program loaded, from Wine's +loaddll trace, with
those in its folder: every DLL there (plugins in subfolders included) must have been
loaded, and nothing else from that folder.
Usage: wine_loaded.py TRACE WINDOWS_FOLDER UNIX_FOLDER; prints the differences, if any."""
import os
import re
import sys

trace, folder, unix = sys.argv[1], sys.argv[2].lower().rstrip("\\") + "\\", sys.argv[3]
loaded = set()
with open(trace, errors="replace") as log:
    for name in re.findall(r'Loaded L"([^"]*)"', log.read()):
        name = name.replace("\\\\", "\\").lower()
        if name.startswith(folder) and name.endswith(".dll"):
            loaded.add(name[len(folder):].replace("\\", "/"))
shipped = {
    os.path.relpath(os.path.join(path, name), unix).lower()
    for path, _, names in os.walk(unix)
    for name in names
    if name.lower().endswith(".dll")
}
if loaded != shipped:
    print("in the folder but not loaded:", sorted(shipped - loaded),
          "; loaded but not in the folder:", sorted(loaded - shipped))
