#!/usr/bin/env python3
"""Writes the notice of the Qt libraries the Windows packages carry, from Qt's own records.

Qt's source keeps a qt_attribution.json beside every part of another project it holds
(zlib, libpng, FreeType, ...). This reads them all, keeps those built into the libraries
the packages ship (Qt Core, Gui, Widgets and the Windows platform plugin) as the Qt
build's feature headers say, and writes for each its name, version, use, licence and
copyright followed by its licence text, after the head text and before the licences
given with --append. Lines end in CR LF.

Usage: notices.py --attributions DIR --head FILE --out FILE
                  [--features HEADER]... [--append TITLE=FILE]...
"""
import argparse
import hashlib
import json
import os
import re
import sys

# Whether a record's part is in the shipped libraries: a list of the feature names that
# must be on ("!name": off), or None for never. A record missing here stops the build, so
# that a new Qt's new part is looked at instead of being left out of the notice.
ALWAYS = []
NEVER = None
BUILT = {
    # Qt Core
    "blake2": ["!system_libb2"],
    "doubleconversion": ["doubleconversion", "!system_doubleconversion"],
    "easing": ["easingcurve"],
    "md4": ALWAYS,
    "md5": ALWAYS,
    "sha1": ALWAYS,
    "rfc6234": ALWAYS,
    "sha3_endian": ALWAYS,
    "sha3_keccak": ALWAYS,
    "siphash": ALWAYS,
    "pcre2": ["regularexpression", "!system_pcre2"],
    "pcre2-sljit": ["regularexpression", "!system_pcre2"],
    "tinycbor": ["cborstreamreader"],
    "unicode-character-database": ALWAYS,
    "unicode-cldr": ALWAYS,
    "zlib": ["!system_zlib"],
    "forkfd": NEVER,  # Unix only
    "qeventdispatcher_cf": NEVER,  # macOS only
    # Qt Gui
    "freetype": ["freetype", "!system_freetype"],
    "freetype-zlib": ["freetype", "!system_freetype"],
    "freetype-bdf": ["freetype", "!system_freetype"],
    "freetype-pcf": ["freetype", "!system_freetype"],
    "harfbuzz-ng": ["harfbuzz", "!system_harfbuzz"],
    "libpng": ["png", "!system_png"],
    "libjpeg": ["jpeg", "!system_jpeg"],
    "md4c": ["textmarkdownreader", "!system_textmarkdownreader"],
    "grayraster": ALWAYS,
    "smooth-scaling-algorithm": ALWAYS,
    "xserverhelper": ALWAYS,
    "webgradients": ALWAYS,
    "opengl-headers": ["opengl"],
    "opengl-es2-headers": ["opengl"],
    "icc-sRGB-color-profile": ["pdf"],
    "aglfn": ["pdf"],
    "pixman": NEVER,  # ARM only
    # Modules and platforms the packages do not carry
    "libpsl": NEVER,
    "psl": NEVER,
    "libdbus-1-headers": NEVER,
    "xcb-xinput": NEVER,
    "cocoa-platform-plugin": NEVER,
    "android-native-style": NEVER,
    "android-gradle-wrapper": NEVER,
    "valgrind": NEVER,
    "cycle": NEVER,
    "linuxperf": NEVER,
    "catch2": NEVER,
    "extra-cmake-modules": NEVER,
    "ecm-find-modules": NEVER,
}
# Folders whose records describe no binary at all: the build system, tests, the web port.
SKIPPED = re.compile(r"^(cmake|tests|util/(?!gradientgen)|src/3rdparty/wasm|src/plugins/platforms/wasm)")


def read_features(headers):
    features = {}
    for header in headers:
        with open(header, encoding="utf-8") as f:
            for name, value in re.findall(r"^#define QT_FEATURE_(\w+) (-?1)\b", f.read(), re.M):
                features[name] = value == "1"
    return features


# Records whose id starts so: the Vulkan headers and allocator are in only with Vulkan.
BUILT_BY_PREFIX = {
    "vulkan": ["vulkan"],
}


def built(record_id, features):
    prefixed = [c for p, c in BUILT_BY_PREFIX.items() if record_id.lower().startswith(p)]
    if record_id not in BUILT and not prefixed:
        sys.exit(f"notices.py: Qt's record '{record_id}' is new: say in BUILT whether it is built")
    condition = BUILT[record_id] if record_id in BUILT else prefixed[0]
    if condition is None:
        return False
    for feature in condition:
        wanted = not feature.startswith("!")
        name = feature.lstrip("!")
        if name not in features:
            sys.exit(f"notices.py: no feature '{name}' in the Qt build's headers")
        if features[name] != wanted:
            return False
    return True


def records(root):
    for folder, _, files in sorted(os.walk(root)):
        if "qt_attribution.json" not in files:
            continue
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        if SKIPPED.match(relative):
            continue
        with open(os.path.join(folder, "qt_attribution.json"), encoding="utf-8") as f:
            # Qt's records hold line breaks inside their strings.
            data = json.loads(f.read(), strict=False)
        for record in data if isinstance(data, list) else [data]:
            yield folder, relative, record


def text_lines(text):
    return text.replace("\r\n", "\n").replace("\r", "\n").rstrip("\n").split("\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--attributions", required=True)
    parser.add_argument("--head", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--features", action="append", default=[])
    parser.add_argument("--append", action="append", default=[])
    args = parser.parse_args()
    features = read_features(args.features)

    with open(args.head, encoding="utf-8") as f:
        lines = text_lines(f.read())
    chosen = []
    for folder, relative, record in records(args.attributions):
        if built(record["Id"], features):
            chosen.append((folder, relative, record))
    if not chosen:
        sys.exit("notices.py: no record of Qt's parts was found in " + args.attributions)
    chosen.sort(key=lambda item: item[2]["Name"].lower())

    lines += ["", "", "Parts of other projects built into the Qt libraries", "=" * 51, ""]
    lines += text_lines(
        "Qt's source records each part of another project it holds. These are built\n"
        "into Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and platforms\\qwindows.dll here,\n"
        "each with its copyright and licence; the licence texts follow each entry.")
    seen = {}
    for folder, relative, record in chosen:
        title = record["Name"]
        version = record.get("Version")
        lines += ["", "", "-------- " + title + (f" {version}" if version else "") + " --------", ""]
        lines += text_lines("Used in Qt: " + record.get("QtUsage", "").strip())
        lines.append("In Qt's source: " + relative)
        if record.get("Homepage"):
            lines.append("Home page: " + record["Homepage"])
        licence = record.get("License", "")
        if record.get("LicenseId"):
            licence += f" ({record['LicenseId']})"
        lines.append("Licence: " + licence)
        copyright = record.get("Copyright")
        if isinstance(copyright, list):
            copyright = "\n".join(copyright)
        if copyright:
            lines.append("")
            lines += text_lines(copyright.strip())
        names = record.get("LicenseFiles") or record.get("LicenseFile") or []
        if isinstance(names, str):
            names = [names]
        for name in names:
            path = os.path.normpath(os.path.join(folder, name))
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError as error:
                sys.exit(f"notices.py: the licence of {title} is missing: {error}")
            digest = hashlib.sha256(text.encode()).hexdigest()
            lines.append("")
            if digest in seen:
                lines.append(f"The licence text is that of {seen[digest]}, above.")
                continue
            seen[digest] = title
            lines += text_lines(text)

    for item in args.append:
        title, _, path = item.partition("=")
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines += ["", "", f"======== {title} ========", ""] + text_lines(text)

    # With a byte-order mark, so that every Notepad reads the names as UTF-8.
    with open(args.out, "w", encoding="utf-8-sig", newline="") as f:
        f.write("\r\n".join(line.rstrip() for line in lines) + "\r\n")


main()
