#!/usr/bin/env python3
"""Runs every benchmark against the programs of a Release build and writes the table.

    run_benchmarks.py --build DIR [--brief] --out FILE [--before FILE]

In-process figures come from drev_bench (Google Benchmark, JSON), the contended locks from
drev_lock_contention, the locks of killed holders from drev_lock_recovery, the whole visits
from visit_figures.py. Every figure is set against a
floor measured in the same run; the table names the target next to it. --brief runs each
benchmark once and briefly, to show they still work: its figures are not for comparison.
The rows and raw figures also go to DIR/figures.json; a copy of a full run's kept as
bench/before.json gives later tables a column with its ratios.
"""

import argparse
import datetime
import json
import os
import platform
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import visit_figures  # noqa: E402

RECORD_COUNTS = (1, 64, 256)
DB_OPERATIONS = ("Find_Or_Add_Player", "Save_Player_Record", "Write_Usage_Report_File")
LOCK_PROCESSES = (8, 32)


class Settings:
    def __init__(self, brief):
        self.brief = brief
        self.bench_args = (["--benchmark_min_time=0.01"] if brief else
                           ["--benchmark_min_time=0.2", "--benchmark_repetitions=5",
                            "--benchmark_report_aggregates_only=true"])
        self.lock_updates = 100 if brief else 10000
        self.recovery_trials = 2 if brief else 20
        self.stale_trials = 1 if brief else 3
        self.visits = 3 if brief else 21
        self.traced_visits = 1 if brief else 5


def in_process(build, work, settings):
    """{benchmark run name: entry}, the median of the repetitions (or the one run)."""
    out = os.path.join(work, "in_process.json")
    run = subprocess.run([os.path.join(build, "bench", "drev_bench"), "--benchmark_out=" + out,
                          "--benchmark_out_format=json"] + settings.bench_args,
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        raise RuntimeError("drev_bench ended with code %d" % run.returncode)
    with open(out) as f:
        entries = json.load(f)["benchmarks"]
    results = {}
    for e in entries:
        if e.get("error_occurred"):
            raise RuntimeError("%s: %s" % (e["name"], e.get("error_message")))
        if e.get("run_type") == "aggregate" and e.get("aggregate_name") != "median":
            continue
        results[e.get("run_name", e["name"])] = e
    return results


def lock_contention(build, work, settings):
    """{(method, processes): {figure: value}}; flock and the module's locks take turns."""
    program = os.path.join(build, "bench", "drev_lock_contention")
    results = {}
    for processes in LOCK_PROCESSES:
        for method in ("flock", "drev"):
            directory = tempfile.mkdtemp(prefix="locks-", dir=work)
            run = subprocess.run([program, "--method", method, "--processes", str(processes),
                                  "--updates", str(settings.lock_updates), "--dir", directory],
                                 check=True, capture_output=True, text=True)
            figures = {}
            for line in run.stdout.splitlines():
                key, _, value = line.partition("=")
                figures[key] = value if key == "method" else float(value)
            results[(method, processes)] = figures
    return results


def lock_recovery(build, work, settings):
    """{figure: value}: the waits for locks whose holder was killed or cannot be judged."""
    directory = tempfile.mkdtemp(prefix="recovery-", dir=work)
    run = subprocess.run([os.path.join(build, "bench", "drev_lock_recovery"), "--dir", directory,
                          "--trials", str(settings.recovery_trials),
                          "--stale-trials", str(settings.stale_trials)],
                         check=True, capture_output=True, text=True)
    figures = {}
    for line in run.stdout.splitlines():
        key, _, value = line.partition("=")
        figures[key] = float(value)
    return figures


def machine(build):
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    compiler = "unknown"
    cache = os.path.join(build, "CMakeCache.txt")
    with open(cache) as f:
        for line in f:
            if line.startswith("CMAKE_CXX_COMPILER:"):
                path = line.split("=", 1)[1].strip()
                compiler = subprocess.run([path, "--version"], capture_output=True,
                                          text=True).stdout.splitlines()[0]
    load = " ".join("%.2f" % x for x in os.getloadavg())
    return {"cpu": cpu, "cores": os.cpu_count(), "kernel": platform.release(), "compiler": compiler,
            "load": load}


# --- the table -------------------------------------------------------------------------------

def _ms(x):
    return "%.2f ms" % x


def _us(ns):
    return "%.1f µs" % (ns / 1e3)


def _ratio(value, floor):
    return value / floor if floor else float("inf")


def _x(r):
    return "%.2fx" % r


def _met(ok):
    return "yes" if ok else "no"


def rows_of(bench, locks, recovery, visits):
    rows = []

    def add(area, figure, value, floor, ratio, target, met):
        rows.append((area, figure, value, floor, ratio, target, met))

    # 1. The whole visit.
    cpu1, cpu255, bare = visits["cpu_ms"][1], visits["cpu_ms"][255], visits["bare_cpu_ms"]
    add("1 visit", "CPU per visit, 1 record", _ms(cpu1), "/bin/true " + _ms(bare), _x(_ratio(cpu1, bare)),
        "≤ 8x", _met(_ratio(cpu1, bare) <= 8))
    add("1 visit", "CPU per visit, 255 records", _ms(cpu255), "/bin/true " + _ms(bare),
        _x(_ratio(cpu255, bare)), "—", "")
    add("1 visit", "CPU per visit, 255 records against 1", _ms(cpu255), "1 record " + _ms(cpu1),
        _x(_ratio(cpu255, cpu1)), "≤ 1.15x", _met(_ratio(cpu255, cpu1) <= 1.15))
    for n in (1, 255):
        calls = visits["syscalls"][n]["total"]
        add("1 visit", "System calls per visit, %d record%s" % (n, "s" if n > 1 else ""), str(calls),
            "/bin/true %d" % visits["bare_syscalls"], _x(_ratio(calls, visits["bare_syscalls"])),
            "≤ 300", _met(calls <= 300))
    if "syscalls_moved" in visits:
        calls = visits["syscalls_moved"]["total"]
        add("1 visit", "System calls of a copy's first visit (DREVMOOR.DAT rewritten, backup and log made), 1 record",
            str(calls), "/bin/true %d" % visits["bare_syscalls"], _x(_ratio(calls, visits["bare_syscalls"])), "—", "")

    # 2. Writes to the caller.
    w = visits["write_calls"]
    allowed = w["key_waits"] + w["plain_waits"] + 1
    add("2 writes", "Writes to the caller per visit", str(w["writes"]),
        "%d key waits + %d real plain waits + 1" % (w["key_waits"], w["plain_waits"]),
        _x(_ratio(w["writes"], allowed)), "≤ 1x", _met(w["writes"] <= allowed))
    per40 = w["writes"] / (w["bytes"] / 40.0) if w["bytes"] else 0
    add("2 writes", "Writes per 40 bytes sent", "%.3f" % per40, "%d bytes" % w["bytes"], "—", "—", "")

    # 3. Locks.
    cycle, bare_cycle = bench["BM_Lock_Cycle"], bench["BM_Bare_Create_Close_Unlink"]
    r = _ratio(cycle["real_time"], bare_cycle["real_time"])
    add("3 locks", "Uncontended lock cycle (%d file-system calls)" % round(cycle["fs_calls"]),
        _us(cycle["real_time"]), "create-exclusive + close + unlink " + _us(bare_cycle["real_time"]),
        _x(r), "≤ 1.5x", _met(r <= 1.5))
    for p in LOCK_PROCESSES:
        d, f = locks[("drev", p)], locks[("flock", p)]
        r = _ratio(d["throughput"], f["throughput"])
        add("3 locks", "%d processes: updates a second" % p, "%.0f" % d["throughput"],
            "flock %.0f" % f["throughput"], _x(r), "≥ 0.5x", _met(r >= 0.5))
        add("3 locks", "%d processes: hand-off p99" % p, _ms(d["handoff_p99_us"] / 1e3),
            "flock " + _ms(f["handoff_p99_us"] / 1e3), _x(_ratio(d["handoff_p99_us"], f["handoff_p99_us"])),
            "≤ 5 ms", _met(d["handoff_p99_us"] <= 5000))
        add("3 locks", "%d processes: longest single wait" % p, _ms(d["longest_wait_ms"]),
            "flock " + _ms(f["longest_wait_ms"]), _x(_ratio(d["longest_wait_ms"], f["longest_wait_ms"])),
            "≤ 100 ms" if p == 32 else "—", _met(d["longest_wait_ms"] <= 100) if p == 32 else "")
        add("3 locks", "%d processes: CPU while waiting" % p, "%.2f%%" % (d["wait_cpu_share"] * 100),
            "flock %.2f%%" % (f["wait_cpu_share"] * 100), _x(_ratio(d["wait_cpu_share"], f["wait_cpu_share"])),
            "≤ 2%", _met(d["wait_cpu_share"] <= 0.02))
        add("3 locks", "%d processes: lock taken straight back while others wait" % p,
            "%.1f%%" % (d["straight_back"] * 100), "flock %.1f%%" % (f["straight_back"] * 100),
            _x(_ratio(d["straight_back"], f["straight_back"])), "0%", _met(d["straight_back"] == 0))
        add("3 locks", "%d processes: updates lost" % p, "%d" % d["lost_updates"],
            "flock %d" % f["lost_updates"], "—", "0", _met(d["lost_updates"] == 0))
    free = recovery["free_take_us"] / 1e3
    for held, name in (("one", "one lock"), ("two", "two nested locks")):
        worst = recovery["killed_%s_max_ms" % held]
        add("3 locks", "Holder killed holding %s: the next node's longest wait (worst of the trials)" % name,
            _ms(worst), "two free locks taken " + _ms(free), _x(_ratio(worst, free)), "< 100 ms", _met(worst < 100))
    left = recovery["left_over_ms"]
    add("3 locks", "An older program's lock nobody can judge: the wait before it is broken", _ms(left),
        "stale time 3022.00 ms", _x(_ratio(left, 3022.0)), "< 3.5 s", _met(left < 3500))

    # 4. The player database.
    for op in DB_OPERATIONS:
        for n in RECORD_COUNTS:
            e, floor = bench["BM_%s/%d" % (op, n)], bench["BM_Plain_Read_Whole_File/%d" % n]
            r = _ratio(e["real_time"], floor["real_time"])
            rc = _ratio(e["cpu_time"], floor["cpu_time"])
            target, met = "—", ""
            if op == "Find_Or_Add_Player" and n == 256:
                target, met = "≤ 3x", _met(r <= 3)
            add("4 database", "%s, %d record%s" % (op, n, "s" if n > 1 else ""),
                "%s (CPU %s)" % (_us(e["real_time"]), _us(e["cpu_time"])),
                "one read " + _us(floor["real_time"]), "%s (CPU %s)" % (_x(r), _x(rc)), target, met)
            reads, writes = e["reads"], e["writes"]
            add("4 database", "%s, %d record%s: reads / writes" % (op, n, "s" if n > 1 else ""),
                "%g / %g" % (round(reads, 2), round(writes, 2)), "1 / 1",
                _x(_ratio(reads, 1)), "—", "")
            if "database_reads" in e:
                reads, writes = e["database_reads"], e["database_writes"]
                add("4 database", "%s, %d record%s: reads / writes of DREVPLAY.DAT" % (op, n, "s" if n > 1 else ""),
                    "%g / %g" % (round(reads, 2), round(writes, 2)), "1 / 1",
                    _x(_ratio(reads, 1)), "1 read, 1 write a record", _met(reads <= 1.0 and writes <= 1.0))

    # 5. Memory, 6. start-up.
    kib, bare_kib = visits["peak_kib"], visits["bare_peak_kib"]
    add("5 memory", "Peak resident memory of a visit", "%.2f MiB" % (kib / 1024.0),
        "/bin/true %.2f MiB" % (bare_kib / 1024.0), _x(_ratio(kib, bare_kib)), "≤ 2 MiB",
        _met(kib <= 2048))
    first, bare_elapsed = visits["first_byte_ms"], visits["bare_elapsed_ms"]
    r = _ratio(first, bare_elapsed)
    add("6 start-up", "Exec to the first byte the caller receives", _ms(first),
        "/bin/true start to exit " + _ms(bare_elapsed), _x(r), "≤ 1.5x", _met(r <= 1.5))

    # Text output, an aid to the visit's figure.
    text, gather = bench["BM_Door_Text_40"], bench["BM_Gather_40_Bytes"]
    add("text", "Text through the door layer, per 40 bytes", "%.0f ns" % text["real_time"],
        "gathering 40 bytes %.1f ns" % gather["real_time"], _x(_ratio(text["real_time"], gather["real_time"])),
        "—", "")
    return rows


def _before_of(rows, before):
    """The earlier run's ratio of each row (its value where it has no ratio), by area and figure."""
    earlier = {(r["area"], r["figure"]): r for r in before}
    out = []
    for row in rows:
        e = earlier.get((row[0], row[1]))
        out.append("" if e is None else (e["ratio"] if e["ratio"] != "—" else e["value"]))
    return out


def write_table(path, settings, info, rows, bench, locks, recovery, visits, commit, before=None):
    lines = ["# Benchmarks", ""]
    lines.append("Written by `tools/run-benchmarks%s` on %s, at commit %s." % (
        " --brief" if settings.brief else "", datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), commit))
    if settings.brief:
        lines.append("A brief run: each benchmark once and short, to show it still works. "
                     "Its figures are not for comparison.")
    lines += ["", "Machine: %s, %d cores, Linux %s, %s; load average at the start %s." % (
        info["cpu"], info["cores"], info["kernel"], info["compiler"], info["load"]), ""]
    lines += ["Each figure is set against a floor measured in the same run (ratio = figure / floor); "
              "the target is the one the performance issue sets. Whole visits: medians of %d visits "
              "(%d under /usr/bin/time), waits scaled away, seed 1, on a pseudo-terminal, each in a copy of a "
              "board in use (its DREVMOOR.DAT naming the copy, the backup and the run log there; "
              "runs before commit ce09301 measured a moved copy's first visit, which the row of that "
              "name still gives); in-process "
              "figures: median of %s; locks: %d updates a process." % (
                  settings.visits, settings.traced_visits,
                  "one run" if settings.brief else "5 repetitions", settings.lock_updates), ""]
    if before:
        lines += ["The column \"before\" holds the ratio of the run kept in %s (commit %s, %s), "
                  "the figure where there is no ratio." % (before["file"], before["commit"], before["date"]), ""]
        lines.append("| area | figure | value | floor | ratio | before | target | met |")
        lines.append("|---|---|---|---|---|---|---|---|")
        for row, earlier in zip(rows, _before_of(rows, before["rows"])):
            lines.append("| " + " | ".join(row[:5] + (earlier,) + row[5:]) + " |")
    else:
        lines.append("| area | figure | value | floor | ratio | target | met |")
        lines.append("|---|---|---|---|---|---|---|")
        for row in rows:
            lines.append("| " + " | ".join(row) + " |")
    lines += ["", "## Raw figures", "", "Whole visits:", ""]
    for n in (1, 255):
        s = visits["syscalls"][n]
        lines.append("- %d record%s: system calls %d, of them stat calls %d; most made: %s" % (
            n, "s" if n > 1 else "", s["total"], s["stats"], ", ".join("%s %d" % kv for kv in s["top"])))
    w = visits["write_calls"]
    lines.append("- writes to the caller %d (%d bytes), keys sent %d, polls of the caller's line that "
                 "may wait %d, plain waits that slept %d" % (
                     w["writes"], w["bytes"], w["key_waits"], w["line_polls"], w["plain_waits"]))
    lines.append("- CPU samples (ms), 1 record: %s" % ", ".join("%.2f" % x for x in visits["samples"]["cpu_ms_1"]))
    lines.append("- CPU samples (ms), 255 records: %s" % ", ".join("%.2f" % x for x in visits["samples"]["cpu_ms_255"]))
    lines.append("- CPU samples (ms), /bin/true: %s" % ", ".join("%.2f" % x for x in visits["samples"]["bare_cpu_ms"]))
    lines.append("- peak memory %d KiB, /bin/true %d KiB" % (visits["peak_kib"], visits["bare_peak_kib"]))
    lines += ["", "In-process (median wall time, CPU time, file-system calls of the program code per call):", ""]
    for name, e in bench.items():
        counters = ", ".join("%s %g" % (k, round(e[k], 3)) for k in
                             ("opens", "reads", "writes", "stats", "fs_calls", "database_reads", "database_writes", "line_sends") if k in e)
        lines.append("- %s: %.0f ns, CPU %.0f ns%s" % (name, e["real_time"], e["cpu_time"],
                                                        "; " + counters if counters else ""))
    lines += ["", "Contended locks:", ""]
    for (method, p), f in sorted(locks.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        lines.append("- %s, %d processes: %s" % (method, p, ", ".join(
            "%s %g" % (k, v) for k, v in f.items() if k not in ("method", "processes"))))
    lines += ["", "Locks of killed holders (%d trials each; the left-over lock %d times):" % (
        settings.recovery_trials, settings.stale_trials), ""]
    lines.append("- " + ", ".join("%s %g" % kv for kv in recovery.items()))
    lines.append("")
    with open(path, "w") as f:
        f.write("\n".join(lines))


def write_figures(path, settings, rows, bench, locks, recovery, visits, commit):
    """The run's rows and raw figures as JSON, for a later run to show as "before"."""
    keys = ("area", "figure", "value", "floor", "ratio", "target", "met")
    with open(path, "w") as f:
        json.dump({"commit": commit, "date": datetime.date.today().isoformat(), "brief": settings.brief,
                   "rows": [dict(zip(keys, row)) for row in rows],
                   "in_process": bench,
                   "locks": {"%s/%d" % k: v for k, v in locks.items()},
                   "lock_recovery": recovery,
                   "visits": visits}, f, indent=1, sort_keys=True)
        f.write("\n")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the Release build folder (with -DDREV_BENCH=ON)")
    parser.add_argument("--brief", action="store_true", help="each benchmark once and briefly")
    parser.add_argument("--out", required=True, help="the table to write")
    parser.add_argument("--before", help="the .json of an earlier run, shown in a column \"before\"")
    args = parser.parse_args(argv)
    settings = Settings(args.brief)
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="drev-bench-")
    try:
        info = machine(build)
        print("in-process benchmarks ...", flush=True)
        bench = in_process(build, work, settings)
        print("contended locks ...", flush=True)
        locks = lock_contention(build, work, settings)
        print("locks of killed holders ...", flush=True)
        recovery = lock_recovery(build, work, settings)
        print("whole visits ...", flush=True)
        visits = visit_figures.measure(os.path.join(build, "drevmoor"), work, settings.visits,
                                       settings.traced_visits)
        rows = rows_of(bench, locks, recovery, visits)
        try:
            commit = subprocess.run(["git", "-C", HERE, "rev-parse", "--short", "HEAD"],
                                    capture_output=True, text=True).stdout.strip() or "unknown"
        except OSError:
            commit = "unknown"
        before = None
        if args.before:
            with open(args.before) as f:
                before = json.load(f)
            before["file"] = os.path.relpath(args.before, os.path.dirname(HERE))
        write_table(args.out, settings, info, rows, bench, locks, recovery, visits, commit, before)
        figures = os.path.join(build, "figures.json")
        write_figures(figures, settings, rows, bench, locks, recovery, visits, commit)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("wrote %s and %s" % (args.out, figures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
