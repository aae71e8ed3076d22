#!/usr/bin/python3
"""Independent reading of a bank file written by the converter.

Usage: bank_file_fields.py qvtx|elixir FILE

Decodes the file as ISO-8859-2 (the bank's page) and prints, one order a
line in UTF-8, the payee account, the amount in grosze, the payee name and
the title joined by "|". For QVTX it first checks the MD5 line against the
bytes before it and the trailer's count and sum against the order lines,
and prints "BAD ..." when either differs. Written apart from the program's
code: only the file formats are shared.
"""
import csv
import hashlib
import sys


def qvtx(data):
    lines = data.split(b"\r\n")
    if lines[-1] != b"":
        return ["BAD no CR LF after the last line"]
    lines = lines[:-1]
    body = b"".join(l + b"\r\n" for l in lines[:-1])
    if hashlib.md5(body).hexdigest().upper() != lines[-1].decode("ascii"):
        return ["BAD signature"]
    out, count, total = [], 0, 0
    for raw in lines[1:-2]:
        text = raw.decode("iso-8859-2")
        tags = {}
        for part in text.split(":"):
            if len(part) >= 2 and part[:2] not in tags:
                tags[part[:2]] = part[2:]
        count += 1
        total += int(tags["KO"])
        if tags["SO"] != "593":
            out.append("|".join([tags["ID"], tags["KO"], tags.get("NA", ""), tags.get("TO", "")]))
    trailer = lines[-2].decode("ascii").strip(":").split(":")
    if [int(trailer[0]), int(trailer[1])] != [count, total]:
        out.append("BAD trailer %s for %d lines of %d" % (trailer, count, total))
    return out


def elixir(data):
    out = []
    text = data.decode("iso-8859-2")
    for row in csv.reader(text.splitlines()):
        name = "".join(row[8].split("|")[:2]).strip()
        title = "".join(row[11].split("|"))
        out.append("|".join([row[6], row[2], name, title]))
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    for line in (qvtx(data) if kind == "qvtx" else elixir(data)):
        sys.stdout.buffer.write(line.encode("utf-8") + b"\n")


main()
