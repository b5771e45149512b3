#!/usr/bin/env python3
"""Writes the DOS release archive so that two builds of one commit give the same bytes.

    dos_zip.py ARCHIVE "YYYY-MM-DD HH:MM:SS" FILE...

Every member carries the date given (the release's), or the one SOURCE_DATE_EPOCH names when it
is set, taken as UTC: a zip keeps DOS times, which have no zone, so the build machine's zone must
not move them. The members come in the order given, under their own names, with no extra fields
(no Unix times, owners or modes) and the attributes of a plain DOS file.
"""

import os
import sys
import time
import zipfile

DOS_EPOCH = (1980, 1, 1, 0, 0, 0)  # the first date a zip can hold
DOS_ARCHIVE_ATTRIBUTE = 0x20       # neither read-only, hidden nor system
MS_DOS = 0                         # the system that the attributes are for


def stamp(release_date):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        date_time = tuple(time.gmtime(int(epoch))[:6])
    else:
        date_time = tuple(time.strptime(release_date, "%Y-%m-%d %H:%M:%S")[:6])
    return max(date_time, DOS_EPOCH)


def main():
    if len(sys.argv) < 4:
        sys.exit('usage: dos_zip.py ARCHIVE "YYYY-MM-DD HH:MM:SS" FILE...')
    archive, release_date, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    date_time = stamp(release_date)
    # Written beside the archive and renamed, so that a failed run leaves no archive half made.
    partial = archive + ".part"
    with zipfile.ZipFile(partial, "w") as out:
        for path in files:
            member = zipfile.ZipInfo(os.path.basename(path), date_time=date_time)
            member.create_system = MS_DOS
            member.external_attr = DOS_ARCHIVE_ATTRIBUTE
            member.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                out.writestr(member, source.read(), compresslevel=9)
    os.replace(partial, archive)


if __name__ == "__main__":
    main()
