#!/usr/bin/python3
"""Prints the figures that the benchmarks promise, from Google Benchmark's JSON output: each with what it is measured
against (a baseline of the same run, where there is one), the ratio to it, and its target.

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
    # Rates by the clock add "/real_time" to a name; the figures name the benchmarks without it.
    return {run["name"].removesuffix("/real_time"): run for run in runs
            if run.get("run_type", "iteration") == "iteration"}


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


def rate(runs, name):
    return counter(runs, name, "bytes_per_second") / 1e6


def cores(runs, key, stopped):
    return counter(runs, f"ProcessorLoad/record_key:{key}/stopped:{stopped}/iterations:1", "cores")


def updates(runs, key, processed):
    return counter(runs, f"ScreenUpdates/record_key:{key}/processed:{processed}/iterations:1", "updates_per_s")


FFT = "FftToScreenTraceOverBareTransform/iterations:20"
LONG = "SingleLongCapture/iterations:3/manual_time"
HELD = "HeldLongRecords/iterations:1"


class Figure:
    """A figure, worked out from the runs, and its baseline: what it is compared with, measured in the same run.

    The target applies to the ratio when `of_ratio`, else to the value; a figure without a target is shown only."""

    def __init__(self, name, value, unit, baseline=None, sense=None, target=None, of_ratio=False, form="{:.2f}"):
        self.name, self.value, self.unit, self.baseline = name, value, unit, baseline
        self.sense, self.target, self.of_ratio, self.form = sense, target, of_ratio, form


def baseline(what, value):
    return (what, value)


FIGURES = [
    Figure("All measurement items, one channel of 1M points (ms)", lambda r: 1e3 * seconds(r, "AllItemsOfOneChannel"),
           "ms", baseline("one plain histogram pass", lambda r: 1e3 * seconds(r, "BaselineHistogram")), "<=", 2, True),
    Figure("All measurement items, one channel of 1M points (ms)", lambda r: 1e3 * seconds(r, "AllItemsOfOneChannel"),
           "ms", baseline("one vectorised min/max/sum/squares pass",
                          lambda r: 1e3 * seconds(r, "BaselineSinglePass"))),
    Figure("1M samples to the FFT's screen trace (ms)", lambda r: counter(r, FFT, "path_ms"), "ms",
           baseline("bare kissfft transform", lambda r: counter(r, FFT, "bare_ms")), "<=", 1.15, True),
    Figure("1M samples to the FFT's screen trace (ms)", lambda r: counter(r, FFT, "path_ms"), "ms",
           baseline("FFTW's measured plan", lambda r: counter(r, FFT, "fftw_ms"))),
    Figure("Transfer of a 10M-point record, end to end (MB/s)", lambda r: rate(r, "Transfer10MPoints/iterations:5"),
           "MB/s", baseline("bare loopback socket, same bytes", lambda r: rate(r, "BareLoopbackBlock/iterations:5")),
           ">=", 1000),
    # While running, each query waits for the board to capture a new record in its own time (10M samples at its
    # rate); a held record is sent at once, so its transfer is the program's, the board's reading of its memory included.
    Figure("Transfer of a 10M-point record held by a stopped scope, end to end (MB/s)",
           lambda r: rate(r, "Transfer10MPointsHeld/iterations:5"), "MB/s",
           baseline("bare loopback socket, same bytes", lambda r: rate(r, "BareLoopbackBlock/iterations:5")),
           ">=", 0.5, True),
    Figure("The board's samples of a 10M-point transfer (MB/s)",
           lambda r: rate(r, "BoardSamplesOfTransfer/iterations:5"), "MB/s",
           baseline("bare loopback socket, same bytes", lambda r: rate(r, "BareLoopbackBlock/iterations:5"))),
    Figure("Queries a second while running", lambda r: counter(r, "QueriesWhileRunning/min_time:2.000",
                                                               "queries_per_s"), "/s",
           baseline("bare loopback echo", lambda r: counter(r, "BareLoopbackEcho/min_time:2.000", "queries_per_s")),
           ">=", 1000, form="{:.0f}"),
    Figure("A million samples made by the board, slow sine (ms)", lambda r: 1e3 * seconds(r, "MakeSamples/SlowSine"),
           "ms", baseline("a plain sine", lambda r: 1e3 * seconds(r, "BaselineSine"))),
    Figure("A million samples made by the board, fast sine (ms)", lambda r: 1e3 * seconds(r, "MakeSamples/FastSine"),
           "ms", baseline("a plain sine", lambda r: 1e3 * seconds(r, "BaselineSine"))),
    Figure("The board's samples of a 4 x 1M screen update, noise and all (ms)",
           lambda r: 1e3 * seconds(r, "PowerOnCodes"), "ms",
           baseline("one vectorised pass writing as many codes", lambda r: 1e3 * seconds(r, "BaselineCodesPass"))),
    Figure("The board's waveforms of a 4 x 1M screen update, volts alone (ms)",
           lambda r: 1e3 * seconds(r, "PowerOnWaveforms"), "ms",
           baseline("one vectorised pass writing as many codes", lambda r: 1e3 * seconds(r, "BaselineCodesPass"))),
    Figure("Widening a 4 x 1M readout into 16-bit records (ms)", lambda r: 1e3 * seconds(r, "WidenRecords"), "ms",
           baseline("a plain copy of the same bytes", lambda r: 1e3 * seconds(r, "BaselineCopyRecords"))),
    Figure("Narrowing 4 x 1M records that a stage changed (ms)",
           lambda r: 1e3 * seconds(r, "NarrowRecords/unchanged:0"), "ms",
           baseline("a plain copy of the same bytes", lambda r: 1e3 * seconds(r, "BaselineCopyRecords"))),
    Figure("Narrowing 4 x 1M records that no stage changed, left out (ms)",
           lambda r: 1e3 * seconds(r, "NarrowRecords/unchanged:1"), "ms",
           baseline("a plain copy of the same bytes", lambda r: 1e3 * seconds(r, "BaselineCopyRecords")),
           form="{:.3f}"),
    Figure("A 1M-sample digital record read out, placed and loaded into the display controller (ms)",
           lambda r: 1e3 * seconds(r, "DigitalRecordToDisplay"), "ms",
           baseline("as many plain word reads", lambda r: 1e3 * seconds(r, "BaselinePlainWords")), "<=", 100),
    Figure("Dual math over 1M points, slowest operator (ms)", lambda r: 1e3 * slowest(r, "DualMathMillionPoints/"),
           "ms", None, "<=", 10),
    Figure("Edge search over 1M points (ms)", lambda r: 1e3 * seconds(r, "EdgeSearch"), "ms",
           baseline("one histogram pass", lambda r: 1e3 * seconds(r, "HistogramPass")), "<=", 5, True),
    Figure("Fast CSV to the disk, 1M points (M points/s)",
           lambda r: counter(r, "SaveCsv/Fast", "items_per_second") / 1e6, "M/s",
           baseline("printing 1M integers", lambda r: counter(r, "BaselinePrintIntegers", "items_per_second") / 1e6),
           ">=", 5),
    Figure("Detail CSV to the disk, 1M points (M points/s)",
           lambda r: counter(r, "SaveCsv/Detail", "items_per_second") / 1e6, "M/s",
           baseline("printing 1M integers", lambda r: counter(r, "BaselinePrintIntegers", "items_per_second") / 1e6),
           ">=", 5),
    Figure("LSF save of 1M points (s)", lambda r: seconds(r, "SaveLsf"), "s", None, "<=", 0.2, form="{:.3f}"),
    Figure("LSF recall of 1M points (s)", lambda r: seconds(r, "RecallLsf"), "s", None, "<=", 0.2, form="{:.3f}"),
    Figure("A 10M-point record from the generator's registers (ms)", lambda r: 1e3 * seconds(r, "GeneratorSineRecord"),
           "ms", baseline("the bench's sine source", lambda r: 1e3 * seconds(r, "PlainSineRecord")), "<=", 2, True),
    Figure("Autoset on a 1 kHz sine, waits included (s)",
           lambda r: seconds(r, "AutosetOnOneKilohertz/iterations:3/manual_time"), "s", None, "<=", 3),
    Figure("Screen updates, 4 channels at 10k points, drawn by the board (/s)", lambda r: updates(r, 2, 0), "/s",
           None, ">=", 30, form="{:.0f}"),
    Figure("Screen updates, 16 digital and 4 analog channels at 10k points (/s)",
           lambda r: counter(r, "DigitalScreenUpdates/record_key:2/iterations:1", "updates_per_s"), "/s", None, ">=",
           30, form="{:.0f}"),
    Figure("Screen updates, 4 channels at 1M points, drawn by the board (/s)", lambda r: updates(r, 4, 0), "/s",
           None, ">=", 10, form="{:.0f}"),
    Figure("Screen updates, 4 channels at 1M points, each record processed (/s)", lambda r: updates(r, 4, 1), "/s",
           None, ">=", 10, form="{:.0f}"),
    Figure("Screen updates, 4 channels at 10M points, each record processed (/s)", lambda r: updates(r, 5, 1), "/s",
           None, form="{:.1f}"),
    Figure("Single 4 x 10M capture on the screen (s)", lambda r: counter(r, LONG, "seconds"), "s", None, "<=", 1),
    Figure("Resident memory after a single 4 x 10M capture (MB)", lambda r: counter(r, LONG, "resident_MB"), "MB",
           None, "<=", 600, form="{:.0f}"),
    Figure("Peak resident memory, 4 x 10M held, sent and zoomed (MB)",
           lambda r: counter(r, HELD, "peak_resident_MB"), "MB", None, "<=", 600, form="{:.0f}"),
    Figure("Processor, default settings, running (cores)", lambda r: cores(r, 0, 0), "cores", None, "<=", 0.5),
    Figure("Processor, default settings, stopped (cores)", lambda r: cores(r, 0, 1), "cores", None, "<=", 0.2),
    Figure("Processor, 4 channels at 10k points, running (cores)", lambda r: cores(r, 2, 0), "cores", None, "<=", 0.5),
    Figure("Processor, 4 channels at 10k points, stopped (cores)", lambda r: cores(r, 2, 1), "cores", None, "<=", 0.2),
    Figure("Processor, 4 channels at 1M points, running (cores)", lambda r: cores(r, 4, 0), "cores", None, "<=", 0.4),
    Figure("Processor time of a screen update, 4 channels at 1M points, running (ms)",
           lambda r: counter(r, "ProcessorLoad/record_key:4/stopped:0/iterations:1", "ms_per_update"), "ms",
           form="{:.1f}"),
    Figure("Processor, 4 channels at 1M points, stopped (cores)", lambda r: cores(r, 4, 1), "cores", None, "<=", 0.2),
    Figure("Processor, 4 channels at 10M points, running (cores)", lambda r: cores(r, 5, 0), "cores"),
    Figure("Processor, 4 channels at 10M points, stopped (cores)", lambda r: cores(r, 5, 1), "cores", None, "<=", 0.2),
    Figure("Key to its menu on the screen, median (ms)",
           lambda r: counter(r, "KeyToMenu/iterations:100/manual_time", "median_ms"), "ms", None, "<=", 40,
           form="{:.1f}"),
]


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    runs = load(argv[1])
    rows, missed, absent = [], 0, 0
    for figure in FIGURES:
        try:
            value = figure.value(runs)
            base = figure.baseline[1](runs) if figure.baseline else None
        except Missing as missing:
            rows.append((figure.name, "not run", "", "", "", f"MISSING ({missing})"))
            absent += 1
            continue
        ratio = value / base if base else None
        shown = f"{figure.form.format(base)}  {figure.baseline[0]}" if figure.baseline else "-"
        verdict, promise = "", "-"
        if figure.target is not None:
            checked = ratio if figure.of_ratio else value
            kept = checked <= figure.target if figure.sense == "<=" else checked >= figure.target
            missed += not kept
            verdict = "ok" if kept else "MISSED"
            promise = f"{figure.sense} {figure.target}" + (" x baseline" if figure.of_ratio else f" {figure.unit}")
        rows.append((figure.name, figure.form.format(value), shown, "-" if ratio is None else f"{ratio:.2f}", promise,
                     verdict))

    header = ("figure", "measured", "baseline", "ratio", "target", "")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(5)]
    for row in [header] + rows:
        print(f"{row[0]:<{widths[0]}}  {row[1]:>{widths[1]}}  {row[2]:<{widths[2]}}  {row[3]:>{widths[3]}}  "
              f"{row[4]:<{widths[4]}}  {row[5]}")
    targeted = sum(1 for figure in FIGURES if figure.target is not None)
    print(f"\n{targeted - missed - absent} of {targeted} figures with a target within it")
    return 2 if absent else 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
