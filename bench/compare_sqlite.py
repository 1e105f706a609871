#!/usr/bin/env python3
"""Runs bench_engine and the same work with the sqlite3 command-line program, and compares them.

    python3 compare_sqlite.py N [--bench PATH] [--work DIR] [--runs K] [--sqlite PATH]

Writes N records with records.py into the work folder (default /tmp/gearbook-bench-N), runs
bench_engine on them, then does each step with sqlite3 on the same rows, and prints a table of
milliseconds per step, the ratio ours/sqlite and our peak memory. Standard library only.

How the sqlite figures are taken (sqlite3's ".timer on" prints whole milliseconds only, so it is
used for single long statements and the wall time of a process for the rest):

  append   .import --csv --skip 1 of a 25-column CSV (recno, mark "0", the 21 fields, empty
           pictures) straight into the 25-column table: one insert per row with every column, as
           our append writes one record per row. The CSV is shaped before timing, as
           bench_engine parses its CSV before timing. Character fields are cut to the widths of
           our columns so both hold the same text. Time: wall time of the sqlite3 process minus
           that of an sqlite3 process that does nothing. For information only, the staging
           variant (.import of the 21-column CSV into a staging table, then INSERT ... SELECT
           adding recno and mark) is timed too; it does every row twice.
  addtag   CREATE INDEX idx2 ON items(upper(name)): ".timer on" real time.
  first20  a fresh sqlite3 process: SELECT ... ORDER BY upper(name) LIMIT 20; wall time minus
           the empty process (best of 9, as for letters and finds; best of 15 for the empty one).
  letters  one process with the 26 SELECT count(*) ... WHERE upper(name) BETWEEN lo AND hi, the
           bounds as our letter tabs make them; wall time minus the empty process.
  finds    one process with 1000 SELECT ... WHERE upper(name) = key LIMIT 1 (keys: every
           (N/1000)-th row's name, upper-cased as sqlite's upper() does it); wall time minus the
           empty process.
  sortletters
           a new sort choice (Producer, then Price) and its letter tabs: CREATE INDEX idx3 ON
           items(upper(producer), price) (".timer on" real time) plus one process with the 26
           SELECT count(*) ... WHERE upper(producer) BETWEEN lo AND hi (wall time minus the empty
           process, best of 9). Ours adds the tag of that choice (TIndex::buildKey) with the table
           open exclusively, opens it shared in that tag and counts the 26 letter ranges.
  pack     DELETE of every 10th row (not timed), then VACUUM: ".timer on" real time.

A step whose sqlite figure is below the noise of the wall-time method (three standard deviations of
the empty process) gets no ratio. Processor time (user + system) is shown too: bench_engine's own
figure for each step, and for sqlite the process's minus the empty process's, or .timer's user + sys.

Goals: every ratio at most 1.0, append at most 1.5.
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

STEPS = ["append", "addtag", "first20", "letters", "finds", "sortletters", "pack"]
WALL_STEPS = {"append", "first20", "letters", "finds"}  # sqlite figure = process wall time - baseline
GOALS = {"append": 1.5}  # the others: 1.0
FINDS = 1000

# The table: name, SQL type, width of our character column (None: not cut), CSV column or None.
COLUMNS = [
    ("recno", "INTEGER", None, None), ("mark", "TEXT", 1, None),
    ("name", "TEXT", 30, 0), ("producer", "TEXT", 30, 1), ("category", "TEXT", 30, 2),
    ("symbol", "TEXT", 20, 3), ("serial", "TEXT", 30, 4), ("purchased", "TEXT", None, 5),
    ("installed", "TEXT", None, 6), ("warranty", "TEXT", 20, 7), ("price", "REAL", None, 8),
    ("spicture", "BLOB", None, None), ("phone", "TEXT", 30, 9), ("email", "TEXT", 60, 10),
    ("internet", "TEXT", 80, 11), ("shortnote", "TEXT", 60, 12), ("status", "TEXT", 30, 13),
    ("custom1", "TEXT", 40, 14), ("custom2", "TEXT", 40, 15), ("custom3", "REAL", None, 16),
    ("custom4", "TEXT", 40, 17), ("custom5", "TEXT", None, 18), ("attach", "TEXT", 120, 19),
    ("notes", "TEXT", None, 20), ("lpicture", "BLOB", None, None),
]
CREATE_ITEMS = "CREATE TABLE items(%s);" % ", ".join(f"{n} {t}" for n, t, _, _ in COLUMNS)
HEADER = ["Name", "Producer", "Category", "Item Symbol", "Serial #", "Purchase Date", "Installation Date",
          "Warranty Expiry Date", "Price", "Phone Support", "Email Support", "Internet", "Short Note", "Status",
          "Custom 1", "Custom 2", "Custom 3", "Custom 4", "Custom 5", "Attachment", "Notes"]
CSV_NAMES = ["name", "producer", "category", "symbol", "serial", "purchased", "installed", "warranty", "price",
             "phone", "email", "internet", "shortnote", "status", "custom1", "custom2", "custom3", "custom4",
             "custom5", "attach", "notes"]


def die(msg):
    print(f"compare_sqlite: {msg}", file=sys.stderr)
    sys.exit(1)


class Proc:
    """Result of one process: wall seconds, processor seconds (user + system), peak memory (KiB),
    standard output."""

    def __init__(self, wall, cpu, maxrss, out):
        self.wall, self.cpu, self.maxrss, self.out = wall, cpu, maxrss, out


# records.py writes some values longer than their columns; the engine notes each value it cuts
# under gearbook.dbase, which is not an error of the run.
os.environ.setdefault("QT_LOGGING_RULES", "gearbook.dbase.warning=false")

TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def run(argv, script=None, check=True):
    """Runs argv with script (a string) as standard input; returns its wall time and peak memory.

    A process's ru_maxrss starts from what the process that started it held (the memory image
    it replaced), so the peak is taken through GNU time when it is there: it is small. Without
    it the figure is never below this script's own size. Its start-up cost is in the baseline
    that every wall time is reduced by."""
    with tempfile.TemporaryFile() as inp, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile("r") as mem:
        if script is not None:
            inp.write(script.encode("utf-8"))
            inp.seek(0)
        full = [TIME, "-f", "%M", "-o", mem.name] + argv if TIME else argv
        start = time.perf_counter()
        p = subprocess.Popen(full, stdin=inp, stdout=out, stderr=err)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
        p.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        text, errors = out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace")
        maxrss = usage.ru_maxrss
        if TIME:
            lines = mem.read().split()
            maxrss = int(lines[-1]) if lines and lines[-1].isdigit() else 0
    if check and (p.returncode != 0 or errors.strip()):
        die(f"{' '.join(argv)} failed ({p.returncode}):\n{errors[-2000:]}")
    return Proc(wall, usage.ru_utime + usage.ru_stime, maxrss, text)


def find_bench(given):
    here = os.path.dirname(os.path.abspath(__file__))
    if given:
        return os.path.abspath(given)
    candidates = [os.path.join(here, "..", "build-bench", "bench", "bench_engine")]
    root = os.path.join(here, "..")
    for d in sorted(os.listdir(root)):
        if d.startswith("build"):
            candidates.append(os.path.join(root, d, "bench", "bench_engine"))
    for c in candidates:
        if os.access(c, os.X_OK):
            return os.path.abspath(c)
    die("bench_engine not found; build it (see bench/README.md) or pass --bench")


def make_records(n, work):
    """records.csv for n rows (kept between runs for the same n)."""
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


def sqlite_upper(s):
    """upper() of sqlite: ASCII letters only."""
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in s)


def sql_str(s):
    return "'" + s.replace("'", "''") + "'"


def prepare(records_path, items_path):
    """Writes the 25-column CSV of the append step and returns (rows, find keys), reading the
    records one at a time so that this script stays small next to the processes it measures
    (a child's ru_maxrss starts from what its parent held when it was started)."""
    names = []
    with open(records_path, newline="", encoding="utf-8") as f, \
            open(items_path, "w", newline="", encoding="utf-8") as o:
        r = csv.reader(f)
        if next(r) != HEADER:
            die("records.csv does not have the expected columns")
        w = csv.writer(o, lineterminator="\r\n")
        w.writerow([c[0] for c in COLUMNS])
        for i, rec in enumerate(r, 1):
            out = []
            for name, _, width, src in COLUMNS:
                if name == "recno":
                    out.append(str(i))
                elif name == "mark":
                    out.append("0")
                elif src is None:
                    out.append("")
                else:
                    v = rec[src]
                    out.append(v[:width] if width else v)
            w.writerow(out)
            names.append(out[2])
    step = max(1, len(names) // FINDS)
    keys = [sqlite_upper(names[i]) for i in range(step - 1, len(names), step)][:FINDS]
    return len(names), keys


def letter_bounds():
    """(letter, lo, hi) as our letter tabs make them; \xff is the highest Windows-1252 byte."""
    for code in range(ord("A"), ord("Z") + 1):
        L = chr(code)
        lo = "\x01" if L == "A" else L
        hi = "\xff" if L == "Z" else L + "\xff"
        yield L, lo, hi


def sql_text(s):
    """A string literal, with characters below the space written with char()."""
    parts, plain = [], ""
    for c in s:
        if ord(c) < 32 or ord(c) >= 127:
            if plain:
                parts.append(sql_str(plain))
                plain = ""
            parts.append(f"char({ord(c)})")
        else:
            plain += c
    if plain:
        parts.append(sql_str(plain))
    return " || ".join(parts) if parts else "''"


def timer_ms(out):
    """Sums of the 'Run Time: real R user U sys S' lines of .timer on: (real, user + sys) in ms."""
    real, cpu, seen = 0.0, 0.0, False
    for line in out.splitlines():
        if line.startswith("Run Time: real "):
            f = line.split()
            real += float(f[3]) * 1000
            cpu += (float(f[5]) + float(f[7])) * 1000
            seen = True
    if not seen:
        die("no .timer line in the sqlite output")
    return real, cpu


def baseline(sqlite, db, times=15):
    """An sqlite3 process on db that does nothing: its shortest wall time (s), the spread of its
    wall times (s, standard deviation), its peak memory (KiB) and its least processor time (s)."""
    procs = [run([sqlite, db], "") for _ in range(times)]
    walls = [p.wall for p in procs]
    return min(walls), statistics.stdev(walls), max(p.maxrss for p in procs), min(p.cpu for p in procs)


def run_best(argv, script, times):
    """Runs a read-only script several times; the run of shortest wall time (compared with the
    shortest empty process, the least disturbed of both)."""
    return min((run(argv, script) for _ in range(times)), key=lambda p: p.wall)


def sqlite_run(sqlite, work, nrows, keys, items_csv, staging_csv, reps=9):
    """One run of every step with sqlite3; returns ({step: ms}, {step: peak KiB}, info). The
    read-only steps run reps times and give their best."""
    db = os.path.join(work, "items.sqlite")
    for suffix in ("", "-journal", "-wal"):
        if os.path.exists(db + suffix):
            os.remove(db + suffix)
    ms, cpu, mem, info = {}, {}, {}, {}
    run([sqlite, db], CREATE_ITEMS + "\n")
    base, spread, info["baseline_kib"], base_cpu = baseline(sqlite, db)
    info["baseline_ms"] = base * 1000
    info["noise_ms"] = 3 * spread * 1000

    p = run([sqlite, db], f".import --csv --skip 1 {items_csv} items\n")
    ms["append"], mem["append"] = (p.wall - base) * 1000, p.maxrss
    cpu["append"] = (p.cpu - base_cpu) * 1000

    # The staging variant, in its own database (information only).
    db2 = os.path.join(work, "staging.sqlite")
    if os.path.exists(db2):
        os.remove(db2)
    run([sqlite, db2], CREATE_ITEMS + "\n")
    cols = ", ".join(CSV_NAMES)
    p = run([sqlite, db2],
            f"CREATE TABLE staging({', '.join(n + ' TEXT' for n in CSV_NAMES)});\n"
            f".import --csv --skip 1 {staging_csv} staging\n"
            f"INSERT INTO items(recno, mark, {cols}) SELECT rowid, '0', {cols} FROM staging;\n"
            "DROP TABLE staging;\n")
    info["append_staging_ms"] = (p.wall - base) * 1000
    os.remove(db2)

    count = int(run([sqlite, db], "SELECT count(*) FROM items;\n").out.strip())
    if count != nrows:
        die(f"sqlite holds {count} rows, not {nrows}")

    p = run([sqlite, db], ".timer on\nCREATE INDEX idx2 ON items(upper(name));\n")
    (ms["addtag"], cpu["addtag"]), mem["addtag"] = timer_ms(p.out), p.maxrss

    p = run_best([sqlite, db], "SELECT recno, name, producer, purchased, price FROM items ORDER BY upper(name) LIMIT 20;\n", reps)
    ms["first20"], mem["first20"] = (p.wall - base) * 1000, p.maxrss
    cpu["first20"] = (p.cpu - base_cpu) * 1000
    if len(p.out.splitlines()) != 20:
        die("first20 did not give 20 rows")
    plan = run([sqlite, db], "EXPLAIN QUERY PLAN SELECT recno FROM items ORDER BY upper(name) LIMIT 20;\n").out
    if "idx2" not in plan:
        die("sqlite does not use the index for first20:\n" + plan)

    script = "".join(f"SELECT count(*) FROM items WHERE upper(name) BETWEEN {sql_text(lo)} AND {sql_text(hi)};\n"
                     for _, lo, hi in letter_bounds())
    p = run_best([sqlite, db], script, reps)
    ms["letters"], mem["letters"] = (p.wall - base) * 1000, p.maxrss
    cpu["letters"] = (p.cpu - base_cpu) * 1000
    counts = [int(x) for x in p.out.split()]
    info["letters_counts"] = counts
    if sum(counts) != count:
        info["letters_note"] = f"sqlite letter counts add up to {sum(counts)} of {count}"

    script = "".join(f"SELECT recno, name FROM items WHERE upper(name) = {sql_str(k)} LIMIT 1;\n" for k in keys)
    p = run_best([sqlite, db], script, reps)
    ms["finds"], mem["finds"] = (p.wall - base) * 1000, p.maxrss
    cpu["finds"] = (p.cpu - base_cpu) * 1000
    found = len(p.out.splitlines())
    if found != len(keys):
        die(f"sqlite found {found} of {len(keys)} keys")

    p = run([sqlite, db], ".timer on\nCREATE INDEX idx3 ON items(upper(producer), price);\n")
    (create_ms, create_cpu), create_mem = timer_ms(p.out), p.maxrss
    script = "".join(f"SELECT count(*) FROM items WHERE upper(producer) BETWEEN {sql_text(lo)} AND {sql_text(hi)};\n"
                     for _, lo, hi in letter_bounds())
    p = run_best([sqlite, db], script, reps)
    ms["sortletters"] = create_ms + (p.wall - base) * 1000
    cpu["sortletters"] = create_cpu + (p.cpu - base_cpu) * 1000
    mem["sortletters"] = max(create_mem, p.maxrss)
    info["sortletters_counts"] = [int(x) for x in p.out.split()]

    run([sqlite, db], "DELETE FROM items WHERE recno % 10 = 0;\n")
    p = run([sqlite, db], ".timer on\nVACUUM;\n")
    (ms["pack"], cpu["pack"]), mem["pack"] = timer_ms(p.out), p.maxrss
    info["size_items.sqlite"] = os.path.getsize(db)
    info["cpu"] = cpu
    return ms, mem, info


def bench_run(bench, csv_path, work):
    folder = os.path.join(work, "engine")
    shutil.rmtree(folder, ignore_errors=True)
    p = run([bench, csv_path, folder])
    ms, info = {}, {"cpu": {}}
    for line in p.out.splitlines():
        parts = line.split(None, 1)
        if len(parts) != 2:
            continue
        if parts[0] in STEPS:
            ms[parts[0]] = float(parts[1])
        elif parts[0].startswith("cpu_") and parts[0][4:] in STEPS:
            info["cpu"][parts[0][4:]] = float(parts[1])
        else:
            info[parts[0]] = parts[1]
    missing = [s for s in STEPS if s not in ms]
    if missing:
        die(f"bench_engine did not report {', '.join(missing)}:\n{p.out}")
    return ms, info, p.out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("n", type=int, help="number of records")
    ap.add_argument("--bench", help="path of bench_engine (default: ../build-bench/bench/bench_engine)")
    ap.add_argument("--work", help="work folder (default /tmp/gearbook-bench-N)")
    ap.add_argument("--runs", type=int, default=1, help="runs of each side; the median is shown")
    ap.add_argument("--sqlite", default=shutil.which("sqlite3") or "/usr/bin/sqlite3")
    ap.add_argument("--verbose", action="store_true", help="print bench_engine's own output")
    args = ap.parse_args()
    if args.n < 1000:
        die("N must be at least 1000")

    bench = find_bench(args.bench)
    work = os.path.abspath(args.work or os.path.join(tempfile.gettempdir(), f"gearbook-bench-{args.n}"))
    os.makedirs(work, exist_ok=True)
    print(f"N = {args.n}, work folder {work}", flush=True)
    t = time.perf_counter()
    csv_path = make_records(args.n, work)
    print(f"records.csv ready ({time.perf_counter() - t:.1f} s)", flush=True)

    items_csv = os.path.join(work, "items.csv")
    nrows, keys = prepare(csv_path, items_csv)
    if nrows != args.n:
        die(f"records.csv has {nrows} rows, not {args.n}")

    ours, theirs, infos, our_info, their_info = [], [], [], None, None
    ours_cpu, theirs_cpu = [], []
    for i in range(args.runs):
        ms, our_info, out = bench_run(bench, csv_path, work)
        if args.verbose:
            print(out, end="")
        ours.append(ms)
        ours_cpu.append(our_info["cpu"])
        ms2, mem2, their_info = sqlite_run(args.sqlite, work, nrows, keys, items_csv, csv_path)
        their_info["mem"] = mem2
        theirs.append(ms2)
        infos.append(their_info)
        theirs_cpu.append(their_info["cpu"])
        print(f"run {i + 1} of {args.runs} done", flush=True)

    med = lambda runs, s: statistics.median(r[s] for r in runs)
    print()
    noise = max(t["noise_ms"] for t in infos)
    print(f"{'step':<10}{'ours ms':>12}{'sqlite ms':>12}{'ratio':>9}{'goal':>7}  ")
    misses, unsure = [], []
    for s in STEPS:
        a, b = med(ours, s), med(theirs, s)
        goal = GOALS.get(s, 1.0)
        if s in WALL_STEPS and b < noise:
            # Below what a process's wall time can tell apart from its start-up.
            unsure.append(s)
            verdict = "ok (sqlite below noise)" if a < noise else "UNSURE (sqlite below noise)"
            print(f"{s:<10}{a:>12.1f}{b:>12.1f}{'-':>9}{goal:>7.1f}  {verdict}")
            continue
        ratio = a / b if b > 0 else float("inf")
        ok = ratio <= goal
        if not ok:
            misses.append(s)
        print(f"{s:<10}{a:>12.1f}{b:>12.1f}{ratio:>9.2f}{goal:>7.1f}  {'ok' if ok else 'SLOWER'}")
    print()
    print("processor time (user + system, ms; steadier than wall time on a busy machine):")
    for s in STEPS:
        a, b = med(ours_cpu, s), med(theirs_cpu, s)
        ratio = f"{a / b:9.2f}" if b >= 1.0 else f"{'-':>9}"
        print(f"{s:<10}{a:>12.1f}{b:>12.1f}{ratio}")
    print()
    peak = int(our_info.get("peak_kib", "0"))
    print(f"our peak memory: {peak / 1024:.1f} MiB (ru_maxrss)")
    for k in sorted(our_info):
        if k.startswith("mem_"):
            print(f"  {k}: {int(our_info[k].split()[0]) / 1024:.1f} MiB")
    print(f"sqlite3 peak memory per step (MiB): "
          + ", ".join(f"{s} {their_info['mem'][s] / 1024:.1f}" for s in STEPS)
          + f" (an empty sqlite3 process shows {their_info['baseline_kib'] / 1024:.1f})")
    print(f"our files: data.dbf {our_info.get('size_data.dbf')} B, data.dbt {our_info.get('size_data.dbt')} B, "
          f"data.mdx {our_info.get('size_data.mdx')} B; sqlite: {their_info['size_items.sqlite']} B")
    print(f"letters (ours):   {our_info.get('letters_counts')}  [{our_info.get('letters_sum')}]")
    print(f"letters (sqlite): {' '.join(map(str, their_info['letters_counts']))}"
          + (f"  [{their_info['letters_note']}]" if "letters_note" in their_info else ""))
    if "sortletters_counts" in our_info:
        print(f"sort choice key (ours): {our_info.get('sortletters_key')}")
        print(f"sort letters (ours):   {our_info.get('sortletters_counts')}")
        print(f"sort letters (sqlite): {' '.join(map(str, their_info['sortletters_counts']))}")
    if "info_append_1000_after_pack" in our_info:
        print(f"ours, 1,000 more rows with notes on the packed table: {our_info['info_append_1000_after_pack']} ms")
    print(f"sqlite empty-process baseline: {their_info['baseline_ms']:.1f} ms, noise (3 sigma) {noise:.1f} ms; "
          f"append through a staging table (information): {their_info['append_staging_ms']:.1f} ms")
    print()
    print("goals: every ratio <= 1.0, append <= 1.5: " + ("met" if not misses else "missed for " + ", ".join(misses)))


if __name__ == "__main__":
    main()
