#!/usr/bin/python3
"""Prints the figures that the benchmarks promise, each beside its target, from Google Benchmark's JSON output.

usage: report.py RESULTS.json
Exits with 1 when a figure misses its target, and with 2 when a benchmark that a figure needs did not run.
"""
import json
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


class Missing(Exception):
    pass


def load(path):
    with open(path, encoding="utf-8") as stream:
        runs = json.load(stream)["benchmarks"]
    return {run["name"]: run for run in runs if run.get("run_type", "iteration") == "iteration"}


def run_of(runs, name):
    if name not in runs:
        raise Missing(name)
    if runs[name].get("error_occurred"):
        raise Missing(f"{name}: {runs[name].get('error_message', 'failed')}")
    return runs[name]


def seconds(runs, name):
    run = run_of(runs, name)
    return run["real_time"] * UNIT_SECONDS[run["time_unit"]]


def counter(runs, name, key):
    run = run_of(runs, name)
    if key not in run:
        raise Missing(f"{name}: {key}")
    return run[key]


def ratio(runs, name, baseline):
    return seconds(runs, name) / seconds(runs, baseline)


def slowest(runs, prefix):
    times = [seconds(runs, name) for name in runs if name.startswith(prefix)]
    if not times:
        raise Missing(prefix)
    return max(times)


# (figure, how it is worked out, format of the value, "<=" or ">=", target, what the target says)
FIGURES = [
    ("All measurement items of one channel, 1M points", lambda r: ratio(r, "AllItemsOfOneChannel", "BaselineHistogram"),
     "{:.1f} x histogram", "<=", 15, "15 x one histogram pass"),
    ("Autoset on a 1 kHz sine, waits included", lambda r: seconds(r, "AutosetOnOneKilohertz/iterations:3/manual_time"),
     "{:.2f} s", "<=", 3, "3 s beyond its waits"),  # stricter: the waits count too
    ("1M samples to the FFT's screen trace", lambda r: counter(r, "FftToScreenTraceOverBareTransform/iterations:10",
                                                              "ratio"),
     "{:.2f} x kissfft", "<=", 2, "2 x a bare kissfft transform"),
    ("Dual math over 1M points, slowest operator", lambda r: 1e3 * slowest(r, "DualMathMillionPoints/"),
     "{:.1f} ms", "<=", 10, "10 ms"),
    ("Fast CSV to the disk, 1M points", lambda r: counter(r, "SaveCsv/Fast", "items_per_second") / 1e6,
     "{:.1f} M points/s", ">=", 5, "5 M points/s"),
    ("Detail CSV to the disk, 1M points", lambda r: counter(r, "SaveCsv/Detail", "items_per_second") / 1e6,
     "{:.1f} M points/s", ">=", 5, "5 M points/s"),
    ("LSF save of 1M points", lambda r: seconds(r, "SaveLsf"), "{:.3f} s", "<=", 0.2, "0.2 s"),
    ("LSF recall of 1M points", lambda r: seconds(r, "RecallLsf"), "{:.3f} s", "<=", 0.2, "0.2 s"),
    ("Edge search over 1M points", lambda r: counter(r, "EdgeSearchAgainstHistogram", "ratio"),
     "{:.2f} x histogram", "<=", 5, "5 x one histogram pass"),
    ("Screen updates, 4 channels at 10k points",
     lambda r: counter(r, "ScreenUpdates/record_key:2/iterations:1", "updates_per_s"), "{:.0f} /s", ">=", 30, "30 /s"),
    ("Screen updates, 4 channels at 1M points",
     lambda r: counter(r, "ScreenUpdates/record_key:4/iterations:1", "updates_per_s"), "{:.0f} /s", ">=", 10, "10 /s"),
    ("Single 4 x 10M capture on the screen",
     lambda r: counter(r, "SingleLongCapture/iterations:3/manual_time", "seconds"), "{:.2f} s", "<=", 1, "1 s"),
    ("Resident memory with 4 x 10M points",
     lambda r: counter(r, "SingleLongCapture/iterations:3/manual_time", "resident_MB"), "{:.0f} MB", "<=", 600,
     "600 MB"),
    ("Processor while running, default settings",
     lambda r: counter(r, "ProcessorLoad/stopped:0/iterations:1", "cores"), "{:.2f} cores", "<=", 0.5, "0.5 cores"),
    ("Processor while stopped, default settings",
     lambda r: counter(r, "ProcessorLoad/stopped:1/iterations:1", "cores"), "{:.2f} cores", "<=", 0.2, "0.2 cores"),
    ("Key to its menu on the screen, median", lambda r: counter(r, "KeyToMenu/iterations:100/manual_time", "median_ms"),
     "{:.1f} ms", "<=", 40, "40 ms"),
    ("A 10M-point record from the generator's registers",
     lambda r: ratio(r, "GeneratorSineRecord", "PlainSineRecord"), "{:.2f} x the sine source", "<=", 2,
     "2 x the bench's sine source"),
    ("Queries while running, share of the turn limit",
     lambda r: counter(r, "QueriesWhileRunning/min_time:2.000", "share_of_limit"), "{:.2f}", ">=", 1,
     "one a turn of 500 us rest"),
]


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    runs = load(argv[1])
    rows, missed, absent = [], 0, 0
    for figure, work_out, form, sense, target, promise in FIGURES:
        try:
            value = work_out(runs)
        except Missing as missing:
            rows.append((figure, "not run", promise, f"MISSING ({missing})"))
            absent += 1
            continue
        kept = value <= target if sense == "<=" else value >= target
        missed += not kept
        rows.append((figure, form.format(value), f"{sense} {promise}", "ok" if kept else "MISSED"))

    widths = [max(len(row[i]) for row in rows + [("figure", "measured", "target", "")]) for i in range(3)]
    print(f"{'figure':<{widths[0]}}  {'measured':>{widths[1]}}  {'target':<{widths[2]}}")
    for figure, measured, promise, verdict in rows:
        print(f"{figure:<{widths[0]}}  {measured:>{widths[1]}}  {promise:<{widths[2]}}  {verdict}")
    print(f"\n{len(rows) - missed - absent} of {len(rows)} figures within their targets")
    return 2 if absent else 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
