"""The table of a benchmark run: its rows from the figures of the rounds, BENCHMARKS.md and the
figures as JSON.

A timed figure is taken in rounds, each round measuring it beside its floor; its ratio is the
median of the rounds' ratios (figure / floor of the same round), and its spread the
interquartile range of those ratios. A figure judged by its own value (a wait in
milliseconds, a count) has the median of its rounds' values as value and their
interquartile range as spread. The value and floor columns hold the medians of the rounds.
"""

import datetime
import json
import statistics

from visit_figures import CALLERS, WAITS

RECORD_COUNTS = (1, 64, 256)
DB_OPERATIONS = ("Find_Or_Add_Player", "Save_Player_Record", "Write_Usage_Report_File")
LOCK_PROCESSES = (8, 32)
# The least throughput against flock's, by number of processes.
LOCK_THROUGHPUT_TARGET = {8: 0.5, 32: 0.6}
VISITS = (("basic", "visit"), ("fuller", "fuller visit"))
INSTRUCTIONS_TARGET = 1.0e6  # a basic visit's user-space instructions
MEMORY_TARGET = 1.15  # a visit's peak memory against the bare process that waits on its terminal
COLUMNS = ("area", "figure", "value", "floor", "ratio", "spread", "target", "met")


def quartiles(values):
    """(first quartile, median, third quartile) of the values."""
    ordered = sorted(values)
    if len(ordered) < 2:
        return ordered[0], ordered[0], ordered[0]
    q1, q2, q3 = statistics.quantiles(ordered, n=4, method="inclusive")
    return q1, q2, q3


def _median(values):
    return statistics.median(values)


def _ratio(value, floor):
    return value / floor if floor else float("inf")


def _per_round(figures, floors):
    return [_ratio(a, b) for a, b in zip(figures, floors)]


def _ms(x):
    return "%.2f ms" % x


def _us(ns):
    return "%.1f µs" % (ns / 1e3)


def _millions(count):
    return "%.2f M" % (count / 1e6)


def _x(r):
    return "%.2fx" % r


def _met(ok):
    return "yes" if ok else "no"


def _spread(values, form="%.2f", unit=""):
    q1, _, q3 = quartiles(values)
    return (form + "–" + form + "%s") % (q1, q3, unit)


def _plural(n):
    return "%d record%s" % (n, "s" if n > 1 else "")


def _column(rounds, key):
    return [r[key] for r in rounds]


def rows_of(results):
    rows = []

    def add(area, figure, value, floor, ratio, spread, target, met):
        rows.append((area, figure, value, floor, ratio, spread, target, met))

    visits, traced = results["visits"], results["traced"]
    bare_cpu = visits["bare_cpu_ms"]

    # 1. The whole visit.
    for plan, name in VISITS:
        cpu = {n: visits["cpu_ms/%s/%d" % (plan, n)] for n in (1, 255)}
        for n in (1, 255):
            ratios = _per_round(cpu[n], bare_cpu)
            r = _median(ratios)
            target = n == 1
            add("1 visit", "CPU per %s, %s" % (name, _plural(n)), _ms(_median(cpu[n])),
                "/bin/true " + _ms(_median(bare_cpu)), _x(r), _spread(ratios),
                "≤ 4x" if target else "—", _met(r <= 4) if target else "")
        ratios = _per_round(cpu[255], cpu[1])
        r = _median(ratios)
        target = plan == "basic"
        add("1 visit", "CPU per %s, 255 records against 1" % name, _ms(_median(cpu[255])),
            "1 record " + _ms(_median(cpu[1])), _x(r), _spread(ratios),
            "≤ 1.1x" if target else "—", _met(r <= 1.1) if target else "")
    if "cpu_memory_ms/basic/1" in visits:
        memory = visits["cpu_memory_ms/basic/1"]
        ratios = _per_round(memory, bare_cpu)
        add("1 visit", "CPU per visit, 1 record, the board in memory (tmpfs)", _ms(_median(memory)),
            "/bin/true " + _ms(_median(bare_cpu)), _x(_median(ratios)), _spread(ratios), "— (reported)", "")
    bare_calls = traced["bare_syscalls"]
    for key, label, target in (("basic/1", "visit, 1 record", True), ("basic/255", "visit, 255 records", True),
                               ("fuller/1", "fuller visit, 1 record", False),
                               ("fuller/255", "fuller visit, 255 records", False)):
        calls = traced["syscalls"][key]["total"]
        add("1 visit", "System calls per %s" % label, str(calls), "/bin/true %d" % bare_calls,
            _x(_ratio(calls, bare_calls)), "—", "≤ 380 (aim 300)" if target else "—",
            _met(calls <= 380) if target else "")
    calls = traced["syscalls_moved"]["total"]
    add("1 visit", "System calls of a copy's first visit (DREVMOOR.DAT rewritten, backup and log made), 1 record",
        str(calls), "/bin/true %d" % bare_calls, _x(_ratio(calls, bare_calls)), "—", "—", "")
    if "instructions" in traced:
        bare = traced["bare_instructions"]
        for key, label, target in (("basic/1", "visit, 1 record", True), ("fuller/1", "fuller visit, 1 record", False)):
            count = traced["instructions"][key]
            add("1 visit", "User-space instructions per %s (callgrind)" % label, _millions(count),
                "/bin/true " + _millions(bare), _x(_ratio(count, bare)), "—",
                "≤ %s" % _millions(INSTRUCTIONS_TARGET) if target else "—",
                _met(count <= INSTRUCTIONS_TARGET) if target else "")

    # 2. Writes to the caller.
    for key, label in (("basic/1", "visit, waits scaled to 0"), ("fuller/1", "fuller visit, waits scaled to 0"),
                       ("basic/1/waits 1:100", "visit, waits scaled to 1/100")):
        w = traced["write_calls"][key]
        allowed = w["key_waits"] + w["plain_waits"] + 2
        add("2 writes", "Writes to the caller per %s" % label, str(w["writes"]),
            "%d key waits + %d plain waits that slept + 2" % (w["key_waits"], w["plain_waits"]),
            _x(_ratio(w["writes"], allowed)), "—", "≤ 1x", _met(w["writes"] <= allowed))
    w = traced["write_calls"]["basic/1"]
    per40 = w["writes"] / (w["bytes"] / 40.0) if w["bytes"] else 0
    add("2 writes", "Writes per 40 bytes sent", "%.3f" % per40, "%d bytes" % w["bytes"], "—", "—", "—", "")

    # 3. Locks.
    bench = results["in_process"]
    calls = results["lock_calls"]
    add("3 locks", "Uncontended lock cycle: system calls (strace, a later cycle of a run)",
        "%g" % round(calls["cycle"], 2), "create-exclusive + close + unlink 3", _x(calls["cycle"] / 3.0), "—",
        "≤ 8", _met(calls["cycle"] <= 8))
    cycle = [r["BM_Lock_Cycle"] for r in bench]
    ratios = _per_round(_column(cycle, "figure_ns"), _column(cycle, "floor_ns"))
    add("3 locks", "Uncontended lock cycle: time", _us(_median(_column(cycle, "figure_ns"))),
        "create-exclusive + close + unlink " + _us(_median(_column(cycle, "floor_ns"))), _x(_median(ratios)),
        _spread(ratios), "— (reported)", "")
    locks = results["locks"]
    for p in LOCK_PROCESSES:
        d = [r["drev/%d" % p] for r in locks]
        f = [r["flock/%d" % p] for r in locks]

        def both(key):
            return _column(d, key), _column(f, key)

        dv, fv = both("throughput")
        ratios = _per_round(dv, fv)
        r = _median(ratios)
        least = LOCK_THROUGHPUT_TARGET[p]
        add("3 locks", "%d processes: updates a second" % p, "%.0f" % _median(dv), "flock %.0f" % _median(fv),
            _x(r), _spread(ratios), "≥ %gx" % least, _met(r >= least))
        dv, fv = both("handoff_p99_us")
        add("3 locks", "%d processes: hand-off p99" % p, _ms(_median(dv) / 1e3), "flock " + _ms(_median(fv) / 1e3),
            _x(_median(_per_round(dv, fv))), _spread([v / 1e3 for v in dv], unit=" ms"), "≤ 0.5 ms",
            _met(_median(dv) <= 500))
        dv, fv = both("longest_wait_ms")
        add("3 locks", "%d processes: longest single wait of a round" % p,
            "%s (worst round %s)" % (_ms(_median(dv)), _ms(max(dv))), "flock " + _ms(_median(fv)),
            _x(_median(_per_round(dv, fv))),
            _spread(dv, unit=" ms"), "≤ 50 ms", _met(_median(dv) <= 50))
        dv, fv = both("wait_cpu_share")
        points = [(a - b) * 100 for a, b in zip(dv, fv)]
        add("3 locks", "%d processes: CPU while waiting" % p, "%.2f%%" % (_median(dv) * 100),
            "flock %.2f%%" % (_median(fv) * 100), "%+.2f pt" % _median(points), _spread(points, "%+.2f", " pt"),
            "≤ flock + 1 pt", _met(_median(points) <= 1))
        # Counted over every round: a single turn taken straight back or update lost counts.
        taken = sum(x["taken_back"] for x in d)
        releases = sum(x["contended_releases"] for x in d)
        flock_taken = sum(x["taken_back"] for x in f)
        flock_releases = sum(x["contended_releases"] for x in f)
        add("3 locks", "%d processes: lock taken straight back while others wait (all rounds)" % p,
            "%.2f%% (%d of %d)" % (100.0 * taken / max(releases, 1), taken, releases),
            "flock %.1f%%" % (100.0 * flock_taken / max(flock_releases, 1)), "—", "—", "0%", _met(taken == 0))
        lost = sum(x["lost_updates"] for x in d)
        add("3 locks", "%d processes: updates lost (all rounds)" % p, "%d" % lost,
            "flock %d" % sum(x["lost_updates"] for x in f), "—", "—", "0", _met(lost == 0))
    trials = results["recovery"]
    free = [t[0] / 1e3 for t in trials]
    for held, name, at in (("one", "one lock", 1), ("two", "two nested locks", 2)):
        waits = [t[at] for t in trials]
        ratios = _per_round(waits, free)
        add("3 locks", "Holder killed holding %s: the next node's longest wait (median of the trials; the "
            "target on the worst)" % name, "%s (worst %s)" % (_ms(_median(waits)), _ms(max(waits))),
            "two free locks taken " + _ms(_median(free)), _x(_median(ratios)), _spread(ratios), "< 100 ms",
            _met(max(waits) < 100))
    left = results["left_over_ms"]
    add("3 locks", "An older program's lock nobody can judge: the wait before it is broken", _ms(left),
        "stale time 3022.00 ms", _x(_ratio(left, 3022.0)), "—", "< 3.5 s", _met(left < 3500))

    # 4. The player database.
    for op in DB_OPERATIONS:
        for n in RECORD_COUNTS:
            entries = [r["BM_%s/%d" % (op, n)] for r in bench]
            if op == "Find_Or_Add_Player":
                floor_name = "two lock cycles + flushed whole-file replace "
            else:
                floor_name = "one read "
            real, floor_real = _column(entries, "figure_ns"), _column(entries, "floor_ns")
            ratios = _per_round(real, floor_real)
            cpu, floor_cpu = _column(entries, "figure_cpu_ns"), _column(entries, "floor_cpu_ns")
            r = _median(ratios)
            target = op == "Find_Or_Add_Player"
            add("4 database", "%s, %s" % (op, _plural(n)),
                "%s (CPU %s)" % (_us(_median(real)), _us(_median(cpu))),
                floor_name + _us(_median(floor_real)), "%s (CPU %s)" % (_x(r), _x(_median(_per_round(cpu, floor_cpu)))),
                _spread(ratios), "≤ 1.3x" if target else "—", _met(r <= 1.3) if target else "")
            last = entries[-1]
            add("4 database", "%s, %s: reads / writes" % (op, _plural(n)),
                "%g / %g" % (round(last["reads"], 2), round(last["writes"], 2)), "1 / 1",
                _x(_ratio(last["reads"], 1)), "—", "—", "")
            reads = max(e["database_reads"] for e in entries)
            writes = max(e["database_writes"] for e in entries)
            add("4 database", "%s, %s: reads / writes of DREVPLAY.DAT" % (op, _plural(n)),
                "%g / %g" % (round(reads, 2), round(writes, 2)), "1 / 1", _x(_ratio(reads, 1)), "—",
                "1 read, 1 write a record", _met(reads <= 1.0 and writes <= 1.0))

    # 5. Memory, 6. start-up.
    kib, bare_kib = traced["peak_kib"], traced["bare_peak_kib"]
    ratios = _per_round(kib, bare_kib)
    add("5 memory", "Peak resident memory of a visit", "%.2f MiB" % (_median(kib) / 1024.0),
        "a bare process waiting on its terminal %.2f MiB" % (_median(bare_kib) / 1024.0), _x(_median(ratios)),
        _spread(ratios), "≤ %gx" % MEMORY_TARGET, _met(_median(ratios) <= MEMORY_TARGET))
    bare_elapsed = visits["bare_elapsed_ms"]
    for caller in CALLERS:
        for waits in WAITS:
            first = visits["first_byte_ms/%s/%s" % (caller, waits)]
            ratios = _per_round(first, bare_elapsed)
            r = _median(ratios)
            add("6 start-up", "Exec to the first byte, %s caller, %s" % (caller, waits), _ms(_median(first)),
                "/bin/true start to exit " + _ms(_median(bare_elapsed)), _x(r), _spread(ratios), "≤ 1.3x",
                _met(r <= 1.3))

    # Text output, an aid to the visit's figure.
    text = [r["BM_Door_Text_40"] for r in bench]
    ratios = _per_round(_column(text, "figure_ns"), _column(text, "floor_ns"))
    add("text", "Text through the door layer, per 40 bytes", "%.0f ns" % _median(_column(text, "figure_ns")),
        "gathering 40 bytes %.1f ns" % _median(_column(text, "floor_ns")), _x(_median(ratios)), _spread(ratios),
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


def _raw_lines(results):
    lines = ["", "## Raw figures", ""]
    settings = results["settings"]
    lines.append("Load average (1, 5, 15 minutes) at the start of each pass: %s; at the end %s." % (
        "; ".join(results["loads"][:-1]), results["loads"][-1]))
    if results["pressure"]:
        lines += ["", "CPU pressure of each pass (the share of its time some task of the machine waited for a "
                  "CPU): %s; passes run again because other work spoiled them (pressure over %g%%): %d." % (
                      ", ".join("%g%%" % x for x in results["pressure"]), settings["pressure_limit"],
                      results["passes_run_again"])]
    lines += ["", "Counted visits (the median of %d traced visits each):" % settings["traced_visits"], ""]
    for key, s in results["traced"]["syscalls"].items():
        lines.append("- %s: system calls %d, of them stat calls %d; most made: %s" % (
            key, s["total"], s["stats"], ", ".join("%s %d" % tuple(kv) for kv in s["top"])))
    for key, w in results["traced"]["write_calls"].items():
        lines.append("- %s: writes to the caller %d (%d bytes), keys sent %d, polls of the caller's line that "
                     "may wait %d, plain waits that slept %d" % (
                         key, w["writes"], w["bytes"], w["key_waits"], w["line_polls"], w["plain_waits"]))
    if "instructions" in results["traced"]:
        lines.append("- user-space instructions (callgrind): %s; of /bin/true: %d" % (
            ", ".join("%s %d" % kv for kv in results["traced"]["instructions"].items()),
            results["traced"]["bare_instructions"]))
    lines.append("- peak memory of %d visits (KiB): %s; of the bare process waiting on its terminal: %s" % (
        len(results["traced"]["peak_kib"]), ", ".join("%d" % k for k in results["traced"]["peak_kib"]),
        ", ".join("%d" % k for k in results["traced"]["bare_peak_kib"])))
    visits = results["visits"]
    lines += ["", "Timed visits, quartiles of the %d rounds (ms; ratios against the round's /bin/true):" % (
        len(visits["bare_cpu_ms"])),
              ""]
    for key, values in visits.items():
        q = quartiles(values)
        line = "- %s: %.3f, %.3f, %.3f" % (key, q[0], q[1], q[2])
        if key.startswith("cpu_ms"):
            q = quartiles(_per_round(values, visits["bare_cpu_ms"]))
            line += "; ratio %.2f, %.2f, %.2f" % q
        elif key.startswith("first_byte_ms"):
            q = quartiles(_per_round(values, visits["bare_elapsed_ms"]))
            line += "; ratio %.2f, %.2f, %.2f" % q
        lines.append(line)
    calls = results["lock_calls"]
    lines += ["", "Uncontended lock cycles under strace: the first of a run %d calls, each later one %g (%s); "
              "wrapped file-system calls of the program code per cycle %g." % (
                  calls["first"], round(calls["cycle"], 2),
                  ", ".join("%s %g" % (k, round(v, 2)) for k, v in calls["by_call"].items()),
                  round(results["in_process"][-1]["BM_Lock_Cycle"]["fs_calls"], 3))]
    lines += ["", "In-process, medians of the %d rounds (wall time and CPU time of one run of the figure and "
              "of its floor; file-system calls of the program code a run of the figure):" % len(results["in_process"]),
              ""]
    for name in results["in_process"][0]:
        entries = [r[name] for r in results["in_process"]]
        e = entries[-1]
        counters = ", ".join("%s %g" % (k, round(e[k], 3)) for k in
                             ("opens", "reads", "writes", "stats", "fs_calls", "database_reads", "database_writes",
                              "line_sends") if k in e)
        lines.append("- %s: %.0f ns, CPU %.0f ns; floor %.0f ns, CPU %.0f ns; %s" % (
            name, _median(_column(entries, "figure_ns")), _median(_column(entries, "figure_cpu_ns")),
            _median(_column(entries, "floor_ns")), _median(_column(entries, "floor_cpu_ns")), counters))
    lines += ["", "Contended locks, quartiles of the %d rounds (%d updates a process a round):" % (
        len(results["locks"]), settings["lock_updates"]), ""]
    for key in sorted(results["locks"][0], key=lambda k: (int(k.split("/")[1]), k)):
        runs = [r[key] for r in results["locks"]]
        lines.append("- %s processes: %s" % (key.replace("/", ", "), ", ".join(
            "%s %s" % (k, "/".join("%g" % round(q, 4) for q in quartiles(_column(runs, k))))
            for k in runs[0] if k not in ("method", "processes", "updates"))))
    trials = results["recovery"]
    lines += ["", "Locks of killed holders, quartiles of the %d trials: two free locks taken (µs) %s; the wait "
              "after a holder of one lock was killed (ms) %s, of two locks %s; the left-over lock (median of %d) "
              "%.1f ms." % (len(trials), "/".join("%.1f" % q for q in quartiles([t[0] for t in trials])),
                            "/".join("%.3f" % q for q in quartiles([t[1] for t in trials])),
                            "/".join("%.3f" % q for q in quartiles([t[2] for t in trials])),
                            settings["stale_trials"], results["left_over_ms"])]
    lines.append("")
    return lines


def write_table(path, results, rows, before=None):
    settings, info = results["settings"], results["machine"]
    lines = ["# Benchmarks", ""]
    lines.append("Written by `tools/run-benchmarks%s` on %s, at commit %s." % (
        " --brief" if settings["brief"] else "", results["time"], results["commit"]))
    if settings["brief"]:
        lines.append("A brief run: each benchmark in one short pass, to show it still works. "
                     "Its figures are not for comparison.")
    lines += ["", "Machine: %s, %d cores, Linux %s, %s; load average at the start %s." % (
        info["cpu"], info["cores"], info["kernel"], info["compiler"], results["loads"][0]), ""]
    lines += [
        "Each figure is set against a floor measured in the same run (ratio = figure / floor); the target is the "
        "one the performance issue sets, judged on the ratio (or on the value where the target names a unit). "
        "The run goes in %d passes, each with %d rounds of the in-process figures, %d of the contended locks, %d "
        "trials of killed holders and %d rounds of the timed visits, so that every figure's rounds spread over "
        "the whole run; in a round each figure is measured beside its floor; a pass that other work on the "
        "machine spoiled (CPU pressure over %g%%) is run again, at most %d times in all, and the quietest kept. The ratio is the median of the rounds' ratios, the spread the interquartile "
        "range of the rounds' ratios (of their values where the target names a unit); value and floor are the "
        "medians of the rounds. Counted figures (system calls, writes, user-space instructions) do not depend on "
        "the machine's speed: each is the median of %d traced visits; peak memory is taken in rounds of its own, "
        "against a bare process that sets raw mode on its pseudo-terminal and waits there for a key, started and "
        "measured the same way (bench/bare_wait.cpp)." % (
            settings["passes"], settings["bench_rounds"], settings["lock_rounds"], settings["recovery_trials"],
            settings["visit_rounds"], settings["pressure_limit"], settings["tries"], settings["traced_visits"]),
        "",
        "Whole visits (%d rounds): on a pseudo-terminal, seed 1, each in a fresh copy of a board in use (its "
        "DREVMOOR.DAT naming the copy, the backup, the usage report and the run log there); the visit: the credits, the ghost's gold "
        "wish, the ogre, the vampire, both pages of the stats screen, the departure; the fuller visit: the same "
        "with the experience wish after the gold wish and the usage reports page after the stats screen (its "
        "reports list every record, so its 255-record run sends more); plain waits scaled to 0 unless the row "
        "says otherwise. The floor of CPU and start-up is /bin/true started the same way (on a pseudo-terminal "
        "of its own) in the same round: the median of the round's runs of it, one before each figure. Exec to "
        "the first byte cuts the visit off at the first byte the caller receives; a local caller is INFO.1's "
        "port 0, a remote one port 1. In-process figures: a round is one repetition of Google Benchmark (%gs a "
        "benchmark, the repetitions in a shuffled order), each iteration running the figure and its floor in "
        "turn. Contended locks: %d updates a process a round, flock and the module's locks taking turns." % (
            len(results["visits"]["bare_cpu_ms"]), settings["bench_min_time"], settings["lock_updates"]),
        ""]
    if before:
        lines += ["The column \"before\" holds the ratio of the run kept in %s (commit %s, %s), "
                  "the figure where there is no ratio." % (before["file"], before["commit"], before["date"]), ""]
        lines.append("| area | figure | value | floor | ratio | spread | before | target | met |")
        lines.append("|---|---|---|---|---|---|---|---|---|")
        for row, earlier in zip(rows, _before_of(rows, before["rows"])):
            lines.append("| " + " | ".join(row[:6] + (earlier,) + row[6:]) + " |")
    else:
        lines.append("| area | figure | value | floor | ratio | spread | target | met |")
        lines.append("|---|---|---|---|---|---|---|---|")
        for row in rows:
            lines.append("| " + " | ".join(row) + " |")
    lines += _raw_lines(results)
    lines += _kept_sections(path)
    with open(path, "w") as f:
        f.write("\n".join(lines))


# Sections of the table's file that are written by hand or by other runs (the mechanisms kept
# for a figure, tools/lock-machines, tools/torture over each disk), kept as they are, from the
# first of them to the end, when the table is written again.
KEPT_HEADINGS = ("## Mechanisms kept for a figure", "## Nodes on two machines")


def _kept_sections(path):
    try:
        with open(path) as f:
            text = f.read()
    except FileNotFoundError:
        return []
    found = [at for at in (text.find("\n" + heading) for heading in KEPT_HEADINGS) if at >= 0]
    return text[min(found) + 1:].rstrip("\n").split("\n") + [""] if found else []


def write_figures(path, results, rows=()):
    """The run's raw figures and rows as JSON, for a later run to show as "before"."""
    out = dict(results)
    out["date"] = datetime.date.today().isoformat()
    out["rows"] = [dict(zip(COLUMNS, row)) for row in rows]
    with open(path, "w") as f:
        json.dump(out, f, sort_keys=True, separators=(",", ":"))
        f.write("\n")
