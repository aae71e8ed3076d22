#!/usr/bin/python3
"""Independent reading of a bank file written by the converter.

Usage: bank_file_fields.py qvtx|elixir FILE

Decodes the file as ISO-8859-2 (the bank's page) and prints, one line each
in UTF-8 joined by "|":
- QVTX: for a debit line (operation code 500 or more) "WN", the account,
  the amount in grosze, name, street, town, title and reference; for an
  order line the account, the amount, name, street, town and title. It
  first checks the MD5 line against the bytes before it and the trailer's
  count and sum against the lines.
- ELIXIR: for each line "WN", the payer's account, the payer's sort code,
  name (its two parts joined), street, town and reference; then the payee's
  account, the amount, name, street, town and title (its parts joined).
Anything wrong is printed as a line beginning "BAD": a byte 0x80-0x9F
(a C1 control, no letter in ISO-8859-2), a control code other than the CR LF
that ends a line (a TAB, a NUL, DEL), a signature, trailer or field count
that does not agree. Written apart from the program's code: only the
file formats are shared.
"""
import csv
import hashlib
import sys


def c1_bytes(data):
    return ["BAD byte 0x%02X at %d" % (b, i) for i, b in enumerate(data) if 0x80 <= b <= 0x9F][:5]


def control_bytes(data):
    bad = []
    for i, b in enumerate(data):
        ends_line = (b == 0x0D and data[i + 1:i + 2] == b"\n") or (b == 0x0A and i > 0 and data[i - 1] == 0x0D)
        if (b < 0x20 and not ends_line) or b == 0x7F:
            bad.append("BAD control byte 0x%02X at %d" % (b, i))
    return bad[:5]


def qvtx(data):
    lines = data.split(b"\r\n")
    if lines[-1] != b"":
        return ["BAD no CR LF after the last line"]
    lines = lines[:-1]
    body = b"".join(l + b"\r\n" for l in lines[:-1])
    if hashlib.md5(body).hexdigest().upper() != lines[-1].decode("ascii"):
        return ["BAD signature"]
    if not lines[0].startswith(b":QVTX:1.0:"):
        return ["BAD header"]
    out, count, total = [], 0, 0
    for raw in lines[1:-2]:
        text = raw.decode("iso-8859-2")
        if not text.endswith(":"):
            out.append("BAD line without its closing colon")
        tags = {}
        for part in text[:-1].split(":"):
            if len(part) >= 2 and part[:2] not in tags:
                tags[part[:2]] = part[2:]
        count += 1
        total += int(tags["KO"])
        names = ["ID", "KO", "NA", "UL", "PT", "TO"]
        if int(tags["SO"]) >= 500:
            out.append("|".join(["WN"] + [tags.get(n, "") for n in names + ["RF"]]))
        else:
            out.append("|".join(tags.get(n, "") for n in names))
    trailer = lines[-2].decode("ascii").strip(":").split(":")
    if [int(trailer[0]), int(trailer[1])] != [count, total]:
        out.append("BAD trailer %s for %d lines of %d" % (trailer, count, total))
    return out


def elixir(data):
    out = []
    text = data.decode("iso-8859-2")
    if not text.endswith("\r\n"):
        out.append("BAD no CR LF after the last line")
    for row in csv.reader(text.split("\r\n")[:-1]):
        if len(row) not in (15, 16) or row[0] != "110":
            out.append("BAD row of %d fields" % len(row))
            continue
        payer = row[7].split("|")
        payee = row[8].split("|")
        if len(payer) != 4 or len(payee) != 4 or len(row[11].split("|")) != 4:
            out.append("BAD parts")
            continue
        ref = row[15] if len(row) == 16 else ""
        out.append("|".join(["WN", row[5], row[3], payer[0] + payer[1], payer[2], payer[3], ref]))
        out.append("|".join([row[6], row[2], payee[0] + payee[1], payee[2], payee[3], "".join(row[11].split("|"))]))
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    for line in c1_bytes(data) + control_bytes(data) + (qvtx(data) if kind == "qvtx" else elixir(data)):
        sys.stdout.buffer.write(line.encode("utf-8") + b"\n")


main()
