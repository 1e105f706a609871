#!/usr/bin/env python3
"""Runs bench_filter and the same filter as an UPDATE with the sqlite3 command-line program.

    python3 compare_filter.py N [--bench PATH] [--work DIR] [--runs K] [--sqlite PATH]

Writes N records with records.py into the work folder (default /tmp/gearbook-bench-N, shared with
compare_sqlite.py), runs bench_filter on them, then loads the same rows into sqlite3 and times the
UPDATE that writes the same marks, and prints milliseconds, the ratio ours/sqlite and the counts.
Standard library only.

The sqlite side: the 25-column table of compare_sqlite.py, loaded with .import (every mark "0"),
with the indexes that match our tags: recno (IDX0), upper(name) (IDX1) and (mark, upper(name))
(IDXF2, the filtered tag that every changed mark moves a key of). Not timed. Then, each in a
process of its own with ".timer on" (real time):

  apply        UPDATE items SET mark = CASE WHEN upper(category) IN ('LAPTOP', 'DESKTOP', 'SERVER')
               AND price > 100 AND price < 2000 AND purchased >= '2018-01-01' THEN '2' ELSE '0' END
               (dates are ISO text, so the empty ones are not >= the bound, as ours are before it)
  apply_again  the same UPDATE again (ours writes nothing then; sqlite writes every row again)
  apply_flip   UPDATE items SET mark = CASE WHEN price < 2250 THEN '2' ELSE '0' END

The count of marks "2" after apply and after apply_flip must agree with ours.
Goal: apply at most 1.0 (ours / sqlite). apply_again and apply_flip are shown for information.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_sqlite as cs  # noqa: E402

STEPS = ["apply", "apply_again", "apply_flip"]
GOALS = {"apply": 1.0}
APPLY = ("UPDATE items SET mark = CASE WHEN upper(category) IN ('LAPTOP', 'DESKTOP', 'SERVER') "
         "AND price > 100 AND price < 2000 AND purchased >= '2018-01-01' THEN '2' ELSE '0' END;")
FLIP = "UPDATE items SET mark = CASE WHEN price < 2250 THEN '2' ELSE '0' END;"
INDEXES = ("CREATE INDEX idx0 ON items(recno);\n"
           "CREATE INDEX idx1 ON items(upper(name));\n"
           "CREATE INDEX idxf ON items(mark, upper(name));\n")


def die(msg):
    print(f"compare_filter: {msg}", file=sys.stderr)
    sys.exit(1)


def find_bench(given):
    if given:
        return os.path.abspath(given)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for d in ["build-filter", "build-bench"] + sorted(os.listdir(root)):
        c = os.path.join(root, d, "bench", "bench_filter")
        if d.startswith("build") and os.access(c, os.X_OK):
            return os.path.abspath(c)
    die("bench_filter not found; build it (see bench/README.md) or pass --bench")


def bench_run(bench, csv_path, work):
    folder = os.path.join(work, "filter-engine")
    shutil.rmtree(folder, ignore_errors=True)
    p = cs.run([bench, csv_path, folder])
    values = {}
    for line in p.out.splitlines():
        parts = line.split(None, 1)
        if len(parts) == 2:
            values[parts[0]] = parts[1]
    missing = [s for s in STEPS if s not in values]
    if missing:
        die(f"bench_filter did not report {', '.join(missing)}:\n{p.out}")
    return values, p.out


def sqlite_run(sqlite, work, items_csv):
    db = os.path.join(work, "filter.sqlite")
    for suffix in ("", "-journal", "-wal"):
        if os.path.exists(db + suffix):
            os.remove(db + suffix)
    cs.run([sqlite, db], cs.CREATE_ITEMS + "\n")
    cs.run([sqlite, db], f".import --csv --skip 1 {items_csv} items\n")
    cs.run([sqlite, db], INDEXES)
    ms, cpu, counts = {}, {}, {}
    for step, sql in (("apply", APPLY), ("apply_again", APPLY), ("apply_flip", FLIP)):
        p = cs.run([sqlite, db], ".timer on\n" + sql + "\n")
        ms[step], cpu[step] = cs.timer_ms(p.out)
        counts[step] = int(cs.run([sqlite, db], "SELECT count(*) FROM items WHERE mark = '2';\n").out.strip())
    return ms, cpu, counts


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("n", type=int, help="number of records")
    ap.add_argument("--bench", help="path of bench_filter (default: a build folder's bench/bench_filter)")
    ap.add_argument("--work", help="work folder (default /tmp/gearbook-bench-N)")
    ap.add_argument("--runs", type=int, default=1, help="runs of each side; the median is shown")
    ap.add_argument("--sqlite", default=shutil.which("sqlite3") or "/usr/bin/sqlite3")
    ap.add_argument("--verbose", action="store_true", help="print bench_filter's own output")
    args = ap.parse_args()

    bench = find_bench(args.bench)
    work = os.path.abspath(args.work or os.path.join(tempfile.gettempdir(), f"gearbook-bench-{args.n}"))
    os.makedirs(work, exist_ok=True)
    print(f"N = {args.n}, work folder {work}, {bench}", flush=True)
    t = time.perf_counter()
    csv_path = cs.make_records(args.n, work)
    items_csv = os.path.join(work, "items.csv")
    nrows, _ = cs.prepare(csv_path, items_csv)
    if nrows != args.n:
        die(f"records.csv has {nrows} rows, not {args.n}")
    print(f"records ready ({time.perf_counter() - t:.1f} s)", flush=True)

    ours, ours_cpu, theirs, theirs_cpu = [], [], [], []
    counts = None
    for i in range(args.runs):
        values, out = bench_run(bench, csv_path, work)
        if args.verbose:
            print(out, end="")
        ours.append({s: float(values[s]) for s in STEPS})
        ours_cpu.append({s: float(values.get("cpu_" + s, "nan")) for s in STEPS})
        ms, cpu, counts = sqlite_run(args.sqlite, work, items_csv)
        theirs.append(ms)
        theirs_cpu.append(cpu)
        for step in ("apply", "apply_flip"):
            if int(values[step + "_inside"]) != counts[step]:
                die(f"{step}: ours marks {values[step + '_inside']} records, sqlite {counts[step]}")
        print(f"run {i + 1} of {args.runs} done", flush=True)

    med = lambda runs, s: statistics.median(r[s] for r in runs)
    print()
    print(f"{'step':<12}{'ours ms':>10}{'sqlite ms':>11}{'ratio':>8}{'goal':>7}  ")
    misses = []
    for s in STEPS:
        a, b = med(ours, s), med(theirs, s)
        ratio = a / b if b > 0 else float("inf")
        goal = GOALS.get(s)
        verdict = "(information)"
        if goal is not None:
            verdict = "ok" if ratio <= goal else "SLOWER"
            if ratio > goal:
                misses.append(s)
        print(f"{s:<12}{a:>10.1f}{b:>11.1f}{ratio:>8.2f}{(f'{goal:.1f}' if goal else '-'):>7}  {verdict}")
    print()
    print("processor time (user + system, ms):")
    for s in STEPS:
        print(f"{s:<12}{med(ours_cpu, s):>10.1f}{med(theirs_cpu, s):>11.1f}")
    print()
    print(f"records marked \"2\": apply {values['apply_inside']} (written {values['apply_written']}), "
          f"apply_flip {values['apply_flip_inside']} (written {values['apply_flip_written']}); sqlite agrees")
    print("goal: apply ratio <= 1.0: " + ("met" if not misses else "missed"))


if __name__ == "__main__":
    main()
