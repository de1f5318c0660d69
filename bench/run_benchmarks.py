#!/usr/bin/env python3
"""Runs every benchmark against the programs of a Release build and writes the table.

    run_benchmarks.py --build DIR [--brief] --out FILE [--before FILE] [--again FIGURES]

In-process figures come from drev_bench (Google Benchmark, JSON), the contended locks from
drev_lock_contention, the locks of killed holders from drev_lock_recovery, the system calls
of a lock cycle from drev_lock_cycles under strace, the whole visits from visit_figures.py.
The timed figures are taken in passes: each pass runs a few rounds of the in-process
figures, of the contended locks, of the killed holders and of the visits, every figure
beside its floor, so that each figure's rounds spread over the whole run and a busy moment of the
machine falls on a figure and its floor alike (figure_table.py makes the table of them); a
pass that other work on the machine spoiled is run again.
--brief runs one short pass, to show the benchmarks still work: its figures are not for
comparison. The rows and raw figures also go to DIR/figures.json; a copy of a full run's
kept as bench/before.json gives later tables a column with its ratios. --again writes the
table again from the figures of an earlier run, measuring nothing.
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
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import figure_table  # noqa: E402
import visit_figures  # noqa: E402


class Settings:
    def __init__(self, brief):
        self.brief = brief
        self.passes = 1 if brief else 10
        self.bench_rounds = 1 if brief else 2  # a pass
        self.bench_min_time = 0.01 if brief else 0.1  # seconds a benchmark, a round
        self.lock_rounds = 1 if brief else 2  # a pass
        self.lock_updates = 100 if brief else 500  # a process, a round
        self.visit_rounds = 3 if brief else 70  # a pass
        self.recovery_trials = 2 if brief else 6  # a pass
        self.stale_trials = 1 if brief else 3
        # A pass during which other work kept the machine's CPUs this busy (the share of the
        # time some task waited for one) is run again, up to `tries` times in all; the
        # quietest try is kept.
        self.pressure_limit = 10.0  # %
        self.tries = 1 if brief else 3
        self.traced_visits = 1 if brief else 3
        self.memory_rounds = 1 if brief else 15

    def as_dict(self):
        return dict(vars(self))


# The numeric fields of a Google Benchmark entry that are no counter of ours.
BENCHMARK_FIELDS = ("family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
                    "iterations", "real_time", "cpu_time")


def _load():
    return " ".join("%.2f" % x for x in os.getloadavg())


def _cpu_stalled_us():
    """Microseconds that some task of the machine has waited for a CPU so far (the kernel's
    pressure stall information), None where the kernel gives none."""
    try:
        with open("/proc/pressure/cpu") as f:
            for line in f:
                if line.startswith("some"):
                    return int(line.split("total=")[1])
    except (OSError, IndexError, ValueError):
        pass
    return None


def in_process_rounds(build, work, settings):
    """[{benchmark run name: entry}] of one run of drev_bench: a round for each repetition,
    the repetitions of every benchmark in a shuffled order."""
    out = os.path.join(work, "in_process.json")
    run = subprocess.run([os.path.join(build, "bench", "drev_bench"), "--benchmark_out=" + out,
                          "--benchmark_out_format=json", "--benchmark_min_time=%g" % settings.bench_min_time,
                          "--benchmark_repetitions=%d" % settings.bench_rounds,
                          "--benchmark_enable_random_interleaving=true"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        raise RuntimeError("drev_bench ended with code %d" % run.returncode)
    with open(out) as f:
        entries = json.load(f)["benchmarks"]
    rounds = [{} for _ in range(settings.bench_rounds)]
    for e in sorted(entries, key=lambda e: (e.get("family_index", 0), e.get("per_family_instance_index", 0))):
        if e.get("error_occurred"):
            raise RuntimeError("%s: %s" % (e["name"], e.get("error_message")))
        if e.get("run_type", "iteration") == "iteration":
            # The counters the benchmarks report; Google Benchmark's own fields are not kept.
            rounds[e.get("repetition_index", 0)][e.get("run_name", e["name"])] = {
                k: v for k, v in e.items() if isinstance(v, (int, float)) and k not in BENCHMARK_FIELDS}
    return rounds


def _key_values(text):
    figures = {}
    for line in text.splitlines():
        key, _, value = line.partition("=")
        figures[key] = value if key == "method" else float(value)
    return figures


def lock_round(build, work, settings, index):
    """{"METHOD/PROCESSES": figures} of one round; flock and the module's locks take turns,
    which goes first changing from round to round."""
    program = os.path.join(build, "bench", "drev_lock_contention")
    methods = ("flock", "drev") if index % 2 == 0 else ("drev", "flock")
    results = {}
    for processes in figure_table.LOCK_PROCESSES:
        for method in methods:
            directory = tempfile.mkdtemp(prefix="locks-", dir=work)
            run = subprocess.run([program, "--method", method, "--processes", str(processes),
                                  "--updates", str(settings.lock_updates), "--dir", directory],
                                 check=True, capture_output=True, text=True)
            results["%s/%d" % (method, processes)] = _key_values(run.stdout)
            shutil.rmtree(directory, ignore_errors=True)
    return results


def lock_recovery(build, work, trials, stale_trials):
    """The waits for locks whose holder was killed or cannot be judged: "trials", a list of
    [free take µs, wait after one killed holder ms, after two ms], and "left_over_ms"."""
    directory = tempfile.mkdtemp(prefix="recovery-", dir=work)
    run = subprocess.run([os.path.join(build, "bench", "drev_lock_recovery"), "--dir", directory,
                          "--trials", str(trials), "--stale-trials", str(stale_trials)],
                         check=True, capture_output=True, text=True)
    shutil.rmtree(directory, ignore_errors=True)
    out = {"trials": []}
    for line in run.stdout.splitlines():
        key, _, value = line.partition("=")
        if key == "trial":
            out["trials"].append([float(x) for x in value.split()])
        else:
            out[key] = float(value)
    return out


def lock_calls(build, work):
    """System calls of uncontended lock cycles, under strace: "first" (the first cycle of a
    run), "cycle" (each later one) and "by_call" (a later cycle's, by system call)."""
    program = os.path.join(build, "bench", "drev_lock_cycles")
    later = 1000
    counts = {}
    for cycles in (0, 1, 1 + later):
        directory = tempfile.mkdtemp(prefix="cycles-", dir=work)
        counts[cycles] = visit_figures.strace_count([program, "--dir", directory, "--cycles", str(cycles)],
                                                    os.path.join(work, "strace-cycles.txt"))
        shutil.rmtree(directory, ignore_errors=True)
    by_call = {}
    for name, n in counts[1 + later][0].items():
        per = (n - counts[1][0].get(name, 0)) / later
        if per > 0.001:
            by_call[name] = per
    return {"first": counts[1][1] - counts[0][1], "cycle": (counts[1 + later][1] - counts[1][1]) / later,
            "by_call": dict(sorted(by_call.items(), key=lambda kv: -kv[1]))}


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
    return {"cpu": cpu, "cores": os.cpu_count(), "kernel": platform.release(), "compiler": compiler}


def one_pass(build, work, settings, rounds, results):
    """The samples of one pass, by the keys of results they join."""
    samples = {"in_process": in_process_rounds(build, work, settings)}
    samples["locks"] = [lock_round(build, work, settings, len(results["locks"]) + i)
                        for i in range(settings.lock_rounds)]
    samples["recovery"] = lock_recovery(build, work, settings.recovery_trials, 0)["trials"]
    samples["visits"] = [rounds.round(len(results["visits"]) + i) for i in range(settings.visit_rounds)]
    return samples


def measure(build, work, settings):
    """Every figure of the run, as figure_table.rows_of takes them."""
    drevmoor = os.path.join(build, "drevmoor")
    results = {"settings": settings.as_dict(), "machine": machine(build), "loads": [], "pressure": [],
               "passes_run_again": 0, "in_process": [], "locks": [], "recovery": [], "visits": []}
    print("setting up the visits ...", flush=True)
    rounds = visit_figures.Visit_Rounds(drevmoor, work)
    for p in range(settings.passes):
        tries = []
        while len(tries) < settings.tries:
            load = _load()
            print("pass %d of %d (load %s): in-process, contended locks, killed holders, visits ..." % (
                p + 1, settings.passes, load), flush=True)
            began, stalled = time.monotonic(), _cpu_stalled_us()
            samples = one_pass(build, work, settings, rounds, results)
            pressure = None
            if stalled is not None:
                pressure = round(100 * (_cpu_stalled_us() - stalled) / 1e6 / (time.monotonic() - began), 1)
            tries.append((pressure, load, samples))
            if pressure is None or pressure <= settings.pressure_limit:
                break
            print("  CPU pressure %g%% over %g%%: other work spoiled the pass" % (pressure, settings.pressure_limit),
                  flush=True)
        pressure, load, samples = min(tries, key=lambda t: t[0] if t[0] is not None else 0)
        results["passes_run_again"] += len(tries) - 1
        results["loads"].append(load)
        if pressure is not None:
            results["pressure"].append(pressure)
        for key, values in samples.items():
            results[key] += values
    # The visits' rounds as a column of values a figure, in the order of the rounds.
    results["visits"] = {key: [r[key] for r in results["visits"]] for key in sorted(results["visits"][0])}
    print("lock cycles under strace, the left-over lock, traced and counted visits ...", flush=True)
    results["lock_calls"] = lock_calls(build, work)
    results["left_over_ms"] = lock_recovery(build, work, 0, settings.stale_trials)["left_over_ms"]
    results["traced"] = visit_figures.traced(rounds, drevmoor, os.path.join(build, "bench", "drev_bare_wait"), work,
                                             settings.traced_visits, settings.memory_rounds)
    results["loads"].append(_load())
    if rounds.memory_work:
        shutil.rmtree(rounds.memory_work, ignore_errors=True)
    return results


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the Release build folder (with -DDREV_BENCH=ON)")
    parser.add_argument("--brief", action="store_true", help="one short pass")
    parser.add_argument("--out", required=True, help="the table to write")
    parser.add_argument("--before", help="the .json of an earlier run, shown in a column \"before\"")
    parser.add_argument("--again", metavar="FIGURES", help="the figures.json of a run to write the table from")
    args = parser.parse_args(argv)
    build = os.path.abspath(args.build)
    figures = os.path.join(build, "figures.json")
    if args.again:
        with open(args.again) as f:
            results = json.load(f)
    else:
        work = tempfile.mkdtemp(prefix="drev-bench-")
        try:
            results = measure(build, work, Settings(args.brief))
        finally:
            shutil.rmtree(work, ignore_errors=True)
        results["commit"] = subprocess.run(["git", "-C", HERE, "rev-parse", "--short", "HEAD"],
                                           capture_output=True, text=True).stdout.strip() or "unknown"
        results["time"] = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
        figure_table.write_figures(figures, results)  # kept even if the table cannot be made
    rows = figure_table.rows_of(results)
    before = None
    if args.before:
        with open(args.before) as f:
            before = json.load(f)
        before["file"] = os.path.relpath(args.before, os.path.dirname(HERE))
    figure_table.write_table(args.out, results, rows, before)
    if not args.again:
        figure_table.write_figures(figures, results, rows)
    print("wrote %s%s" % (args.out, "" if args.again else " and " + figures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
