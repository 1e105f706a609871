#!/usr/bin/env python3
"""Writes seed inputs for the fuzz targets in src/platform/dbase/fuzz/ and src/printing/fuzz/, a
folder for each target (OUTPUT_FOLDER/fuzz_dbase, OUTPUT_FOLDER/fuzz_keyexpr, ...) as in
tests/data/fuzz-corpus.

For fuzz_dbase, each seed is one table in the target's input layout: the table file's length
and the memo file's length as little-endian 32-bit numbers, then the table, memo and index
files. Tables are made with gbdbf (so with the engine itself); the third-party samples in
tests/data/dbase-samples are added cut down to a few records.

For fuzz_keyexpr: a key expression, a newline, then a row of that target's table and a memo,
whose first bytes also choose how many rows the target's table gets (see keyexprfuzzer.h):
each expression once with a few rows and once with many. Its dictionary is
tests/data/fuzz-keyexpr.dict.

For fuzz_reportdefs and fuzz_labeldefs (src/printing/fuzz/): the definitions of the tests in
tests/printing (tst_reportrec, tst_labelrec) byte for byte, alone as rep.dat holds one and in
lists as report.dat and label.dat hold them, cut ones among them; for fuzz_labeldefs also the
stock files of data/ and the small ones of the tests. These need no gbdbf:

    tools/make_fuzz_seeds.py [--gbdbf build/src/gbdbf] OUTPUT_FOLDER
    tools/make_fuzz_seeds.py --only fuzz_reportdefs,fuzz_labeldefs OUTPUT_FOLDER
"""

import argparse
import math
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


# --- report and label definitions, written as ReportRec::writeTo and LabelRec::writeTo do

def bare(text):
    b = text.encode("cp1252")
    assert len(b) < 256
    return bytes([len(b)]) + b


def i32(v):
    return struct.pack("<i", v)


REPORT_DEFAULTS = dict(name="", fieldNames=0, layout=0, grid=0, totals=0, spare="20", fontName="Arial",
                       fontStyle=0, fontSize=10, marginLeft="1", marginRight="1", marginTop="1",
                       marginBottom="1", pageHeight="8.5", pageWidth="11", paperSize=0, orientation=0,
                       title="", titleMode=0, pageNumbers=2, units=0, fontColor=0, columns=())


def report(**changes):
    """rep.dat of a definition; columns are (field, width, in line)."""
    r = dict(REPORT_DEFAULTS, **changes)
    out = bare(r["name"]) + b"".join(i32(r[k]) for k in ("fieldNames", "layout", "grid", "totals"))
    out += bare(r["spare"]) + bare(r["fontName"]) + bytes([r["fontStyle"]]) + i32(r["fontSize"])
    for k in ("marginLeft", "marginRight", "marginTop", "marginBottom", "pageHeight", "pageWidth"):
        out += bare(r[k])
    out += i32(r["paperSize"]) + i32(r["orientation"]) + bare(r["title"])
    out += i32(r["titleMode"]) + i32(r["pageNumbers"]) + bytes([r["units"]]) + i32(r["fontColor"])
    out += b"\x01"
    for field, width, in_line in r["columns"]:
        out += struct.pack("<HH", field + 20 + (100 if in_line else 0), min(width, 0xFFFF - 20) + 20)
    return out + b"\x00"


LABEL_DEFAULTS = dict(name="", labelFields=(), stockKind=0, labelShape=0, stockName="AV 12_294", labelWidth="",
                      labelHeight="", pitchAcross="", pitchDown="", sheetLeft="", sheetTop="", across="",
                      down="", fromLabel="1", bodyLeft="0.5", bodyTop="0.5", bodyFontName="Arial",
                      bodyFontStyle=1, bodyFontSize=10, headerLines=(), headerLeft="0.2", headerTop="0.2",
                      headerFontName="Arial", headerFontStyle=0, headerFontSize=8, logoFile="", logoLeft="2.0",
                      logoTop="0.2", orientation=0, units=0, headerFontColor=0, bodyFontColor=0, pageWidth="",
                      pageHeight="", paperSize=0, recordsPerLabel=1)


def storable_fields(fields):
    """LabelRec::storableFields: the lines numbered afresh, skipping zero low bytes."""
    out, line, i = [], 0, 0
    while i < len(fields):
        group_line = int(fields[i] / 100)
        end = i + 1
        while end < len(fields) and int(fields[end] / 100) == group_line:
            end += 1
        group = [int(math.fmod(f, 100)) for f in fields[i:end]]
        line += 1
        while any((f + 100 * line + 20) & 0xFF == 0 for f in group):
            line += 1
        out += [f + 100 * line for f in group]
        i = end
    return out


def label(**changes):
    r = dict(LABEL_DEFAULTS, **changes)
    out = bare(r["name"]) + b"\x01" + b"".join(i32(f + 20) for f in storable_fields(r["labelFields"]))
    out += b"\x00" + i32(r["stockKind"]) + i32(r["labelShape"])
    for k in ("stockName", "labelWidth", "labelHeight", "pitchAcross", "pitchDown", "sheetLeft", "sheetTop",
              "across", "down", "fromLabel", "bodyLeft", "bodyTop", "bodyFontName"):
        out += bare(r[k])
    out += bytes([r["bodyFontStyle"]]) + i32(r["bodyFontSize"])
    out += b"\x01" + b"".join(bare(line or " ") for line in r["headerLines"]) + b"\x00"
    out += bare(r["headerLeft"]) + bare(r["headerTop"]) + bare(r["headerFontName"])
    out += bytes([r["headerFontStyle"]]) + i32(r["headerFontSize"])
    out += bare(r["logoFile"]) + bare(r["logoLeft"]) + bare(r["logoTop"])
    out += i32(r["orientation"]) + bytes([r["units"]]) + i32(r["headerFontColor"]) + i32(r["bodyFontColor"])
    out += bare(r["pageWidth"]) + bare(r["pageHeight"]) + i32(r["paperSize"]) + i32(r["recordsPerLabel"])
    return out


def listed(*definitions):
    return b"\x01" + b"".join(definitions) + b"\x00"


# The definition filled in every item in tst_labelrec (filled()).
LABEL_FILLED = dict(name="Shelf tags", labelFields=(100, 105, 203), stockKind=1, labelShape=2, stockName="L7160",
                    labelWidth="6.35", labelHeight="3.81", pitchAcross="6.604", pitchDown="3.81",
                    sheetLeft="0.72", sheetTop="1.51", across="3", down="7", fromLabel="4", bodyFontName="Courier",
                    bodyFontStyle=3, bodyFontSize=12, headerLines=("Caf\u00e9 Ltd", "Inventory"), headerFontStyle=2,
                    logoFile="/tmp/logo.bmp", orientation=1, units=1, headerFontColor=0x0000FF,
                    bodyFontColor=0x123456, pageWidth="21", pageHeight="29.7", paperSize=2, recordsPerLabel=3)
# Its later items: orientation, units, two colours, the page (2 strings), paper and records.
LABEL_LATER_ITEMS = 4 + 1 + 4 + 4 + 1 + 2 + 1 + 4 + 4 + 4


def reportdefs_seeds():
    every = report(name="Stock \u00fc", fieldNames=1, layout=1, grid=1, totals=1, spare="x",
                   fontName="Courier New", fontStyle=0x9, fontSize=12, marginLeft="2,5", pageHeight="29.7",
                   paperSize=2, orientation=1, title="Hardware", titleMode=1, pageNumbers=0, units=1,
                   fontColor=0x0000FF, columns=((22, 400, False), (8, 150, False), (5, 0, True)))
    cut = bytearray(report())
    cut[1] = 1
    foreign = report()[:-1] + bytes.fromhex("3200 6400 1600 7800 db00 1400 00")
    a, b = report(name="A"), report(name="a", columns=((0, 200, False),))
    return {
        "rep-defaults": report(),
        "rep-columns": report(columns=((0, 200, False), (3, 0, True))),
        "rep-every-item": every,
        "rep-cut": bytes(cut[:10]),
        "rep-capped-width": report(columns=((2, 70000, False),)),
        "rep-foreign-fields": foreign,
        "list-two": listed(a, b),
        "list-every-item": listed(every, a),
        "list-broken": b"\x01" + report(name="Kept") + report(name="Cut")[:12],
        "list-empty": listed(),
    }


def labeldefs_seeds():
    filled = label(**LABEL_FILLED)
    blank_line = label(**dict(LABEL_FILLED, headerLines=("Acme", "", "Stores")))
    zero_low_byte = label(**dict(LABEL_FILLED, labelFields=[100 * n for n in range(1, 10)] + [1004, 1005, 1100]))
    seeds = {
        "list-defaults": listed(label()),
        "list-fields": listed(label(labelFields=(100, 105, 203))),
        "list-every-item": listed(filled, label(name="Plain")),
        "list-blank-header-line": listed(blank_line),
        "list-zero-low-byte": listed(zero_low_byte),
        "list-without-later-items": listed(filled[:-LABEL_LATER_ITEMS]),
        "list-broken": b"\x01" + filled + label(**dict(LABEL_FILLED, name="Second"))[:30],
        "list-empty": listed(),
        "stock-last-line": b"[Index]\r\nOne\r\nTwo",
        "stock-small": b"[Index]\nA\n[A]\nShape=Round\nAcross = 2\n",
    }
    for name in ("av_na.ini", "av_eu.ini"):
        seeds["stock-" + name.replace(".", "-")] = read(os.path.join(ROOT, "data", name))
    return seeds


def write_seeds(output, target, seeds):
    folder = os.path.join(output, target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed-" + name), "wb") as f:
            f.write(data)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--gbdbf", default=os.path.join(ROOT, "build", "src", "gbdbf"))
    ap.add_argument("--only", help="comma-separated targets (all of them when not given)")
    ap.add_argument("output")
    a = ap.parse_args()
    os.makedirs(a.output, exist_ok=True)
    only = set(a.only.split(",")) if a.only else None
    if only is None or "fuzz_reportdefs" in only:
        write_seeds(a.output, "fuzz_reportdefs", reportdefs_seeds())
    if only is None or "fuzz_labeldefs" in only:
        write_seeds(a.output, "fuzz_labeldefs", labeldefs_seeds())
    if only is not None and not only & {"fuzz_dbase", "fuzz_keyexpr"}:
        return 0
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
