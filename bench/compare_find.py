#!/usr/bin/env python3
"""Runs bench_find and the same non-stop search with the sqlite3 command-line program, and compares them.

    python3 compare_find.py N [--bench PATH] [--work DIR] [--runs K] [--text TEXT] [--sqlite PATH]

Writes N records with records.py into the work folder (default /tmp/gearbook-find-N), runs
bench_find on them (the Search window's non-stop search over all fields, see bench_find.cpp), then
does the same work with sqlite3 on the same rows and prints milliseconds per step, the ratio
ours/sqlite and the processor times. Standard library only.

The sqlite side holds the rows as bench_find's table does: a 25-column table (recno, mark "2", the
21 fields cut to the widths of our columns, dates as YYYY-MM-DD text, two empty picture columns)
with the indexes of our data table: recno, upper(name), and (mark, upper(name)) for the filtered
order. The search is one statement in one transaction:

  nonstop        UPDATE items SET mark = CASE WHEN f1 LIKE '%TEXT%' OR ... OR f21 LIKE '%TEXT%'
                 THEN '2' ELSE '0' END   (the 21 field columns; LIKE ignores the case of a-z as
                 our search does); the first run turns the marks from "2" to "2"/"0".
  nonstop_again  the same statement again: the marks stay as they are.
  nonstop_skipmemo  the same without the notes column.

For information it also times the statement that writes only the marks that change, as our search
does: UPDATE ... SET mark = <new mark> WHERE mark IS NOT <new mark>, from marks "2" and again.

Times are ".timer on" real time of the statement (the commit included; our side flushes the
table with fdatasync at the end as well), processor time is its user + sys. Both sides must find
the same number of records; the script stops when they do not.

Goal: ours at or below sqlite's time for every step.
"""
import argparse
import csv
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

STEPS = ["nonstop", "nonstop_again", "nonstop_skipmemo"]

# name, SQL type, width of our character column (None: not cut), CSV column or None
COLUMNS = [
    ("recno", "INTEGER", None, None), ("mark", "TEXT", 1, None),
    ("name", "TEXT", 50, 0), ("producer", "TEXT", 40, 1), ("category", "TEXT", 40, 2),
    ("symbol", "TEXT", 40, 3), ("serial", "TEXT", 40, 4), ("purchased", "TEXT", None, 5),
    ("installed", "TEXT", None, 6), ("warranty", "TEXT", 40, 7), ("price", "REAL", None, 8),
    ("spicture", "BLOB", None, None), ("phone", "TEXT", 40, 9), ("email", "TEXT", 100, 10),
    ("internet", "TEXT", 200, 11), ("shortnote", "TEXT", 100, 12), ("status", "TEXT", 60, 13),
    ("custom1", "TEXT", 60, 14), ("custom2", "TEXT", 100, 15), ("custom3", "REAL", None, 16),
    ("custom4", "TEXT", 60, 17), ("custom5", "TEXT", None, 18), ("attach", "TEXT", 254, 19),
    ("notes", "TEXT", None, 20), ("lpicture", "BLOB", None, None),
]
FIELDS = [c[0] for c in COLUMNS if c[3] is not None]


def die(msg):
    print(f"compare_find: {msg}", file=sys.stderr)
    sys.exit(1)


def run(argv, script=None):
    p = subprocess.run(argv, input=script, capture_output=True, text=True)
    if p.returncode != 0 or p.stderr.strip() and "Error" in p.stderr:
        die(f"{' '.join(argv)} failed ({p.returncode}):\n{p.stderr[-2000:]}")
    return p.stdout


def find_bench(given):
    if given:
        return os.path.abspath(given)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for d in ["build-bench"] + sorted(x for x in os.listdir(root) if x.startswith("build")):
        c = os.path.join(root, d, "bench", "bench_find")
        if os.access(c, os.X_OK):
            return os.path.abspath(c)
    die("bench_find not found; build it or pass --bench")


def make_records(n, work):
    path = os.path.join(work, "records.csv")
    stamp = os.path.join(work, "records.n")
    if os.path.exists(path) and os.path.exists(stamp) and open(stamp).read().strip() == str(n):
        return path
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "records.py")
    with open(path, "wb") as f:
        subprocess.run([sys.executable, script, str(n)], stdout=f, check=True)
    with open(stamp, "w") as f:
        f.write(f"{n}\n")
    return path


def prepare(records_path, items_path):
    """The 25-column CSV of the sqlite table; returns the number of rows."""
    n = 0
    with open(records_path, newline="", encoding="utf-8") as f, \
            open(items_path, "w", newline="", encoding="utf-8") as o:
        r = csv.reader(f)
        next(r)
        w = csv.writer(o, lineterminator="\r\n")
        for i, rec in enumerate(r, 1):
            out = []
            for name, _, width, src in COLUMNS:
                if name == "recno":
                    out.append(str(i))
                elif name == "mark":
                    out.append("2")
                elif src is None:
                    out.append("")
                else:
                    v = rec[src]
                    out.append(v[:width] if width else v)
            w.writerow(out)
            n = i
    return n


def like_text(text):
    return text.replace("'", "''")


def timer(out):
    """(real ms, user + sys ms) of the first 'Run Time:' line."""
    for line in out.splitlines():
        if line.startswith("Run Time: real "):
            f = line.split()
            return float(f[3]) * 1000, (float(f[5]) + float(f[7])) * 1000
    die("no .timer line in the sqlite output:\n" + out)


def sqlite_run(sqlite, work, items_csv, text):
    db = os.path.join(work, "items.sqlite")
    for suffix in ("", "-journal", "-wal"):
        if os.path.exists(db + suffix):
            os.remove(db + suffix)
    cols = ", ".join(f"{n} {t}" for n, t, _, _ in COLUMNS)
    run([sqlite, db], f"CREATE TABLE items({cols});\n.import --csv {items_csv} items\n"
                      "CREATE INDEX idx0 ON items(recno);\nCREATE INDEX idx1 ON items(upper(name));\n"
                      "CREATE INDEX idxf ON items(mark, upper(name));\n")
    ms, cpu, found = {}, {}, {}
    t = like_text(text)
    for step in STEPS:
        fields = [c for c in FIELDS if not (step == "nonstop_skipmemo" and c == "notes")]
        cond = " OR ".join(f"{c} LIKE '%{t}%'" for c in fields)
        out = run([sqlite, db], f".timer on\nUPDATE items SET mark = CASE WHEN {cond} THEN '2' ELSE '0' END;\n"
                                ".timer off\nSELECT count(*) FROM items WHERE mark = '2';\n")
        ms[step], cpu[step] = timer(out)
        found[step] = int(out.strip().splitlines()[-1])
    # Information: the statement that writes only the marks that change, as our search does
    # (it evaluates the condition twice for every row that changes).
    cond = " OR ".join(f"{c} LIKE '%{t}%'" for c in FIELDS)
    new = f"(CASE WHEN {cond} THEN '2' ELSE '0' END)"
    run([sqlite, db], "UPDATE items SET mark = '2';\n")
    for name in ("changed_only", "changed_only_again"):
        out = run([sqlite, db], f".timer on\nUPDATE items SET mark = {new} WHERE mark IS NOT {new};\n")
        ms[name], cpu[name] = timer(out)
    return ms, cpu, found


def bench_run(bench, csv_path, work, text):
    out = run([bench, csv_path, os.path.join(work, "engine"), text])
    vals = {}
    for line in out.splitlines():
        parts = line.split(None, 1)
        if len(parts) == 2:
            vals[parts[0]] = parts[1]
    for s in STEPS:
        if s not in vals:
            die(f"bench_find did not report {s}:\n{out}")
    ms = {s: float(vals[s]) for s in STEPS}
    cpu = {s: float(vals["cpu_" + s]) for s in STEPS}
    found = {s: int(vals["found_" + s]) for s in STEPS}
    return ms, cpu, found, vals


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("n", type=int)
    ap.add_argument("--bench")
    ap.add_argument("--work")
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--text", default="dead pixel")
    ap.add_argument("--sqlite", default=shutil.which("sqlite3") or "/usr/bin/sqlite3")
    args = ap.parse_args()
    bench = find_bench(args.bench)
    work = os.path.abspath(args.work or os.path.join(tempfile.gettempdir(), f"gearbook-find-{args.n}"))
    os.makedirs(work, exist_ok=True)
    csv_path = make_records(args.n, work)
    items_csv = os.path.join(work, "items.csv")
    nrows = prepare(csv_path, items_csv)
    if nrows != args.n:
        die(f"records.csv has {nrows} rows, not {args.n}")

    ours, ours_cpu, theirs, theirs_cpu, info = [], [], [], [], None
    for i in range(args.runs):
        ms, cpu, found, info = bench_run(bench, csv_path, work, args.text)
        ms2, cpu2, found2 = sqlite_run(args.sqlite, work, items_csv, args.text)
        for s in STEPS:
            if found[s] != found2[s]:
                die(f"{s}: bench_find found {found[s]} records, sqlite {found2[s]}")
        ours.append(ms)
        ours_cpu.append(cpu)
        theirs.append(ms2)
        theirs_cpu.append(cpu2)
        print(f"run {i + 1} of {args.runs} done", flush=True)

    med = lambda runs, s: statistics.median(r[s] for r in runs)
    print()
    print(f"N = {args.n}, text '{args.text}', found {found['nonstop']} "
          f"({info.get('written_nonstop')} marks written by the first search)")
    print(f"{'step':<18}{'ours ms':>10}{'sqlite ms':>11}{'ratio':>8}   {'ours cpu':>9}{'sqlite cpu':>11}")
    misses = []
    for s in STEPS:
        a, b = med(ours, s), med(theirs, s)
        ratio = a / b if b > 0 else float("inf")
        if ratio > 1.0:
            misses.append(s)
        print(f"{s:<18}{a:>10.1f}{b:>11.1f}{ratio:>8.2f}   {med(ours_cpu, s):>9.1f}{med(theirs_cpu, s):>11.1f}"
              f"  {'ok' if ratio <= 1.0 else 'SLOWER'}")
    print()
    print("information, sqlite writing only the marks that change "
          "(UPDATE ... WHERE mark IS NOT <new mark>):")
    for name, ours_step in (("changed_only", "nonstop"), ("changed_only_again", "nonstop_again")):
        print(f"{name:<18}{med(ours, ours_step):>10.1f}{med(theirs, name):>11.1f}"
              f"{med(ours, ours_step) / med(theirs, name):>8.2f}   {med(ours_cpu, ours_step):>9.1f}"
              f"{med(theirs_cpu, name):>11.1f}")
    print()
    print(f"window: progress every {info.get('info_progress_interval')} records, "
          f"display repainted every {info.get('info_repaint_ms')} ms "
          f"({info.get('repaints_nonstop')} repaints, {info.get('progress_nonstop')} progress calls in the first search)")
    print("goal: ours <= sqlite for every step: " + ("met" if not misses else "missed for " + ", ".join(misses)))


if __name__ == "__main__":
    main()
