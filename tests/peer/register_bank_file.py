#!/usr/bin/python3
"""Independent reading of a bank file the export wizard wrote.

Usage: register_bank_file.py FILE

Reads the bytes apart from the program's code and prints every line decoded
from ISO-8859-2 (the bank's page) in UTF-8, one a line, so that a test can
compare them with texts worked out by hand. Anything wrong is printed first,
as a line beginning "BAD":
- a byte 0x80-0x9F (a C1 control, no letter in the bank's page);
- a control byte 0x00-0x1F or 0x7F other than the CR LF that ends a line;
- no CR LF after the last line;
- QVTX and tax-office files (":QVTX:" or ":US:" header): a booking line
  without its closing colon, a trailer whose count or sum disagrees with the
  booking lines, a last line that is no 32-digit upper-case signature;
- ELIXIR files: a line that is not sixteen comma-separated fields, or whose
  sender, payee or payment details do not have their parts (four, or two for
  a tax-office line).
"""
import csv
import re
import sys


def byte_faults(data):
    out = []
    for i, b in enumerate(data):
        line_end = (b == 0x0D and data[i + 1 : i + 2] == b"\n") or (b == 0x0A and i > 0 and data[i - 1] == 0x0D)
        if 0x80 <= b <= 0x9F:
            out.append("BAD byte 0x%02X at %d" % (b, i))
        elif (b < 0x20 or b == 0x7F) and not line_end:
            out.append("BAD control byte 0x%02X at %d" % (b, i))
    return out


def qvtx_faults(lines):
    out = []
    if len(lines) < 3:
        return ["BAD too few lines"]
    if not re.fullmatch(r"[0-9A-F]{32}", lines[-1]):
        out.append("BAD signature line %r" % lines[-1])
    count, total = 0, 0
    for text in lines[1:-2]:
        if not text.endswith(":"):
            out.append("BAD line without its closing colon")
        amounts = [p[2:] for p in text.split(":") if p.startswith("KO")]
        count += 1
        total += int(amounts[0]) if amounts and amounts[0].isdigit() else 0
    trailer = lines[-2].strip(":").split(":")
    if trailer != [str(count), str(total)]:
        out.append("BAD trailer %s for %d lines of %d" % (trailer, count, total))
    return out


def elixir_faults(lines):
    out = []
    for row in csv.reader(lines):
        if len(row) != 16:
            out.append("BAD row of %d fields" % len(row))
            continue
        details = 2 if row[14] == "71" else 4
        if [len(row[7].split("|")), len(row[8].split("|")), len(row[11].split("|"))] != [4, 4, details]:
            out.append("BAD parts in %s" % row[0])
    return out


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    faults = byte_faults(data)
    if not data.endswith(b"\r\n"):
        faults.append("BAD no CR LF after the last line")
    lines = data.decode("iso-8859-2").split("\r\n")[:-1]
    if lines and lines[0].startswith((":QVTX:", ":US:")):
        faults += qvtx_faults(lines)
    else:
        faults += elixir_faults(lines)
    for line in faults + lines:
        sys.stdout.buffer.write(line.encode("utf-8") + b"\n")


main()
