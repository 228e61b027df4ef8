#!/usr/bin/env python3
"""What a Windows program file says about itself, read from its bytes.

Usage: pe_info.py FILE            prints "name value" lines: the header's time stamp, the
                                  export table's, the subsystem and OS versions
       pe_info.py --manifest FILE prints the embedded application manifest (RT_MANIFEST 1)
"""
import struct
import sys


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            sys.exit("not a program file: no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            sys.exit("not a program file: no PE signature")
        coff = pe + 4
        (_, sections, self.stamp, _, _, optional_size, _) = struct.unpack_from("<HHIIIHH", data, coff)
        opt = coff + 20
        magic = struct.unpack_from("<H", data, opt)[0]
        if magic != 0x20B:
            sys.exit("not a 64-bit program file")
        (self.os_major, self.os_minor, _, _, self.sub_major, self.sub_minor) = struct.unpack_from(
            "<HHHHHH", data, opt + 40)
        count = struct.unpack_from("<I", data, opt + 108)[0]
        self.directories = [struct.unpack_from("<II", data, opt + 112 + 8 * i) for i in range(count)]
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            (_, vsize, vaddr, rsize, raddr) = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, rsize), raddr))

    def offset(self, rva):
        for vaddr, size, raddr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raddr
        sys.exit(f"address {rva:#x} lies in no section")

    def export_stamp(self):
        rva, size = self.directories[0]
        if not size:
            return None
        return struct.unpack_from("<I", self.data, self.offset(rva) + 4)[0]

    def resource(self, path):
        """The bytes of the resource at path (type, name); the first language."""
        rva, size = self.directories[2]
        if not size:
            return None
        base = self.offset(rva)
        directory = base
        for wanted in list(path) + [None]:
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            entries = [struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                       for i in range(named + numbered)]
            found = None
            for ident, target in entries:
                if wanted is None or (not ident & 0x80000000 and ident == wanted):
                    found = target
                    break
            if found is None:
                return None
            if found & 0x80000000:
                directory = base + (found & 0x7FFFFFFF)
            else:
                data_rva, data_size = struct.unpack_from("<II", self.data, base + found)
                start = self.offset(data_rva)
                return self.data[start:start + data_size]
        return None


def main():
    args = sys.argv[1:]
    manifest = args[:1] == ["--manifest"]
    if manifest:
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    with open(args[0], "rb") as f:
        pe = Pe(f.read())
    if manifest:
        text = pe.resource((24, 1))
        if text is None:
            sys.exit("no application manifest")
        sys.stdout.write(text.decode("utf-8"))
        return
    print("stamp", pe.stamp)
    stamp = pe.export_stamp()
    print("export_stamp", "none" if stamp is None else stamp)
    print("subsystem", f"{pe.sub_major}.{pe.sub_minor}")
    print("os", f"{pe.os_major}.{pe.os_minor}")


main()
