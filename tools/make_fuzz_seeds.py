#!/usr/bin/env python3
"""Writes seed inputs for the dBASE fuzz targets in src/platform/dbase/fuzz/, a folder for each
target (OUTPUT_FOLDER/fuzz_dbase, OUTPUT_FOLDER/fuzz_keyexpr) as in tests/data/fuzz-corpus.

For fuzz_dbase, each seed is one table in the target's input layout: the table file's length
and the memo file's length as little-endian 32-bit numbers, then the table, memo and index
files. Tables are made with gbdbf (so with the engine itself); the third-party samples in
tests/data/dbase-samples are added cut down to a few records.

For fuzz_keyexpr: a key expression, a newline, then a row of that target's table and a memo,
whose first bytes also choose how many rows the target's table gets (see keyexprfuzzer.h):
each expression once with a few rows and once with many. Its dictionary is
tests/data/fuzz-keyexpr.dict.

    tools/make_fuzz_seeds.py [--gbdbf build/src/gbdbf] OUTPUT_FOLDER
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLES = os.path.join(ROOT, "tests", "data", "dbase-samples")


def frame(dbf, dbt=b"", mdx=b""):
    return struct.pack("<II", len(dbf), len(dbt)) + dbf + dbt + mdx


def read(path):
    if not os.path.exists(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def gbdbf(tool, *args, stdin=None):
    subprocess.run([tool, *args], input=stdin, check=True, stdout=subprocess.DEVNULL)


def csv_line(values):
    out = []
    for v in values:
        v = str(v)
        if any(c in v for c in ',"\n\r'):
            v = '"' + v.replace('"', '""') + '"'
        out.append(v)
    return ",".join(out)


def make_table(tool, folder, name, columns, header, rows, tags, index=True):
    path = os.path.join(folder, name + ".dbf")
    gbdbf(tool, "create", path, *columns, *([] if index else ["--no-index"]))
    csv = "\r\n".join([csv_line(header)] + [csv_line(r) for r in rows]) + "\r\n"
    csv_path = os.path.join(folder, name + ".csv")
    with open(csv_path, "w", encoding="cp1252", newline="") as f:
        f.write(csv)
    gbdbf(tool, "append", path, csv_path)
    for tag in tags:
        gbdbf(tool, "addtag", path, *tag)
    return [read(os.path.join(folder, name + ext)) for ext in (".dbf", ".dbt", ".mdx")]


def sample(name, keep_records, memo=None, memo_bytes=4096):
    dbf = bytearray(read(os.path.join(SAMPLES, name)))
    header_len, record_len = struct.unpack_from("<HH", dbf, 8)
    count = min(struct.unpack_from("<I", dbf, 4)[0], keep_records)
    struct.pack_into("<I", dbf, 4, count)
    dbf = bytes(dbf[: header_len + count * record_len]) + b"\x1a"
    dbt = read(os.path.join(SAMPLES, memo))[:memo_bytes] if memo else b""
    return frame(dbf, dbt)


KEYEXPR_ROW = (b"Widget 12           " + b"    123.45" + b"   42" + b"20240229" + b"T" + b"         1"
               + b"\x01\x00\x00\x00" + b"      3.1416" + b"X")
KEYEXPR_MEMO = b"line one\r\nline two\r\nthree"
# Memo bytes that steer the table part to many rows: 0 of 8 (the many-rows case), then 64 rows.
KEYEXPR_MANY_ROWS = b"\x00\x00\x40\x00"
KEYEXPRS = [
    "UPPER(NAME)", "SUBSTR(NAME,2,5)+STR(QTY,5)", "UPPER(MLINE(NOTES,2))", "DTOS(BORN)", "STR(PRICE,10,2)",
    "STR({12/31/3099}-BORN,10,0)", "LEFT(NAME,4)+RIGHT(TRIM(NAME),3)", "LTRIM(STR(RATE,12,4))",
    "VAL(NAME)+PRICE*1", "DTOC(BORN+30)", "IIF(PRICE>5 .AND. OK, NAME, TAG+NAME)",
    "IIF(NAME $ 'dget', BORN, BORN-1)", "PRICE-QTY+COUNT", "STR(999999999999999999-PRICE, 20, 4)",
    "IIF(.NOT. OK .OR. QTY<>42, 'a', 'b')", "A->NAME-TAG", "UPPE(NAME)", "STR(-RATE*RATE/3,20,9)", "BORN",
    "RATE", 'IIF(NAME="Wid",1,2)']


def keyexpr_seeds(output):
    folder = os.path.join(output, "fuzz_keyexpr")
    os.makedirs(folder, exist_ok=True)
    for i, e in enumerate(KEYEXPRS):
        with open(os.path.join(folder, "seed-%02d" % i), "wb") as f:
            f.write(e.encode() + b"\n" + KEYEXPR_ROW + KEYEXPR_MEMO)
        with open(os.path.join(folder, "seed-%02d-many-rows" % i), "wb") as f:
            f.write(e.encode() + b"\n" + KEYEXPR_ROW + KEYEXPR_MANY_ROWS + KEYEXPR_MEMO)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--gbdbf", default=os.path.join(ROOT, "build", "src", "gbdbf"))
    ap.add_argument("output")
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)
    rnd = random.Random(7)
    seeds = {}

    words = ["router", "switch", "Laptop", "desk phone", "printer", "Monitor", "dock", "UPS",
             "firewall", "scanner", "tablet", "projector", "NAS", "access point", "server"]
    with tempfile.TemporaryDirectory() as tmp:
        # Every column type, a memo file and three tags: ascending, descending, two columns.
        rows = []
        for i in range(24):
            memo = "" if i % 3 else "\r\n".join(
                "line %d of %s" % (k, words[i % len(words)]) for k in range(rnd.randint(1, 2 + 2 * i)))
            blob = "" if i % 4 != 1 else bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 40))).hex()
            born = "" if i % 7 == 3 else "%04d-%02d-%02d" % (1990 + i % 30, 1 + i % 12, 1 + i % 28)
            rows.append([words[i % len(words)] + " %d" % (i // 3), str(round(rnd.uniform(-500, 5000), 2)),
                         born, "T" if i % 2 else "F", memo, blob])
        seeds["full"] = frame(*make_table(
            a.gbdbf, tmp, "full",
            ["NAME:C:20", "PRICE:N:10:2", "BORN:D", "ACTIVE:L", "NOTES:M", "BLOB:B"],
            ["NAME", "PRICE", "BORN", "ACTIVE", "NOTES", "BLOB"], rows,
            [["BYNAME", "NAME"], ["BYPRICE", "PRICE", "--descending"],
             ["NAMEBORN", "UPPER(NAME)+DTOS(BORN)"]]))

        # Enough rows on a wide key for a tree with branch blocks.
        rows = [["%s %03d" % (words[i % len(words)], (i * 37) % 101), str(i)] for i in range(48)]
        seeds["deep"] = frame(*make_table(
            a.gbdbf, tmp, "deep", ["TITLE:C:60", "QTY:N:5:0"], ["TITLE", "QTY"], rows,
            [["BYTITLE", "TITLE"]]))

        # Numeric and date keys, and key expressions with functions.
        rows = [[str(i * 3 - 20), "%04d%02d%02d" % (2000 + i, 1 + i % 12, 1 + i % 27),
                 words[i % len(words)]] for i in range(20)]
        seeds["keys"] = frame(*make_table(
            a.gbdbf, tmp, "keys", ["N:N:6:0", "D:D", "S:C:12"], ["N", "D", "S"], rows,
            [["BYN", "N"], ["BYD", "D", "--descending"], ["BYS", "SUBSTR(S,2,4)+STR(N,6,0)"],
             ["BYIIF", "IIF(N > 0, LEFT(S, 3), RIGHT(TRIM(S), 3))"]]))

        # A memo table without an index.
        rows = [[words[i], "x" * (i * 100)] for i in range(8)]
        seeds["memo"] = frame(*make_table(
            a.gbdbf, tmp, "memo", ["NAME:C:12", "NOTES:M"], ["NAME", "NOTES"], rows, [], index=False))

        # A table with deleted rows still in its index.
        dbf, dbt, mdx = make_table(
            a.gbdbf, tmp, "deleted", ["NAME:C:10", "NOTES:M"], ["NAME", "NOTES"],
            [[words[i], words[-1 - i]] for i in range(10)], [["BYNAME", "NAME"]])
        dbf = bytearray(dbf)
        header_len, record_len = struct.unpack_from("<HH", dbf, 8)
        for r in (0, 4, 9):
            dbf[header_len + r * record_len] = ord("*")
        seeds["deleted"] = frame(bytes(dbf), dbt, mdx)

    seeds["sample_dbase_03"] = sample("dbase_03.dbf", 6)
    seeds["sample_dbase_83"] = sample("dbase_83.dbf", 4, "dbase_83.dbt")
    seeds["sample_dbase_8b"] = sample("dbase_8b.dbf", 10, "dbase_8b.dbt")
    seeds["sample_cp1251"] = sample("cp1251.dbf", 10)

    keyexpr_seeds(a.output)
    folder = os.path.join(a.output, "fuzz_dbase")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed-" + name), "wb") as f:
            f.write(data)
        print("%-24s %6d bytes" % ("seed-" + name, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
