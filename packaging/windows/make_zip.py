#!/usr/bin/env python3
"""Writes the Windows zip so that the same files give the same bytes: the
members in the order given, each dated by the sources' date (a zip's dates
are local times without a zone: this one is the date in UTC), with no extra
fields (access and change times, owners) that would carry the machine's
state, and deflated at one fixed level.

    make_zip.py <zip> <epoch> <member>...

Each member is a path relative to the current folder, stored under that name.
"""
import os
import sys
import time
import zipfile


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    out, epoch, members = argv[1], int(argv[2]), argv[3:]
    # DOS dates begin in 1980.
    date = time.gmtime(max(epoch, 315532800))[:6]
    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name in members:
            info = zipfile.ZipInfo(name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS, as Windows' own zips say
            info.external_attr = 0x20  # the archive attribute, nothing else
            with open(name, "rb") as member:
                archive.writestr(info, member.read(), compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.replace(temporary, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
