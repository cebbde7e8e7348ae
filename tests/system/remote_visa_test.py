#!/usr/bin/python3
"""A remote client's session, end to end: PyVISA sets the scope up, takes a single capture and reads the record, in
which it finds the signal's amplitude and frequency; lxi-tools asks too.

usage: remote_visa_test.py DSO_PROGRAM
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

import pyvisa

FREQUENCY = 2500.0  # Hz
VPP = 3.0  # V
CODES_PER_DIVISION = 25


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start(program, root, port):
    script = os.path.join(root, "bench.txt")
    with open(script, "w") as bench:
        bench.write(f"signal CH1 sine freq={FREQUENCY} vpp={VPP}\n")
    scope = subprocess.Popen(
        [program, "--root", os.path.join(root, "scope"), "--scpi-port", str(port), "--headless",
         "--sim-script", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    deadline = time.monotonic() + 60
    for line in scope.stdout:
        if line.startswith("dso: ready"):
            return scope
        if time.monotonic() > deadline:
            break
    scope.kill()
    sys.exit(f"the program did not get ready: {scope.stdout.read()}")


def read_record(visa):
    """Reads a record with its keyed header: the header's fields and the samples."""
    header = visa.read_raw()  # up to the line feed that ends the header
    assert header.endswith(b"Waveform Data;\n"), header[-40:]
    fields = dict(field.split(",", 1) for field in header.decode().split(";") if "," in field)
    tag = visa.read_bytes(2)
    assert tag[:1] == b"#", tag
    length = int(visa.read_bytes(int(tag[1:2])))
    data = visa.read_bytes(length + 1)
    assert data.endswith(b"\n"), "the block is not whole"
    samples = [int.from_bytes(data[i:i + 2], "big", signed=True) for i in range(0, length, 2)]
    return fields, samples


def amplitude_and_frequency(samples, period):
    top, bottom = max(samples), min(samples)
    middle, band = (top + bottom) / 2, (top - bottom) / 4
    rises, high = [], samples[0] > middle
    for index, value in enumerate(samples):  # with hysteresis, so that noise makes no edges
        if high and value < middle - band:
            high = False
        elif not high and value > middle + band:
            high = True
            rises.append(index)
    assert len(rises) >= 3, "too few periods in the record"
    # A sine's peak-to-peak value from its RMS value, which the noise of single samples hardly moves.
    mean = sum(samples) / len(samples)
    rms = (sum((value - mean) ** 2 for value in samples) / len(samples)) ** 0.5
    return 2 * 2 ** 0.5 * rms, (len(rises) - 1) / ((rises[-1] - rises[0]) * period)


def check_close(what, measured, expected, tolerance=0.03):
    if abs(measured - expected) > tolerance * abs(expected):
        sys.exit(f"{what}: measured {measured}, expected {expected}")
    print(f"{what}: {measured:.4g} (expected {expected:.4g})", flush=True)


def session(port):
    visa = pyvisa.ResourceManager("@py").open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET")
    visa.read_termination = visa.write_termination = "\n"
    visa.timeout = 30000
    print(visa.query("*IDN?"), flush=True)
    for command in ["*RST", "CHANnel1:DISPlay ON", "CHANnel1:COUPling DC", "CHANnel1:SCALe 1",
                    "CHANnel1:POSition 0", "TIMebase:SCALe 200E-6", "TRIGger:SOURce CH1", "TRIGger:MODe NORMal",
                    "TRIGger:LEVel 0", "ACQuire:MODe SAMPle", "ACQuire:POINts 100000"]:
        visa.write(command)
    assert visa.query("*OPC?") == "1"
    assert visa.query("SYSTem:ERRor?").startswith("+0"), "the set-up was refused"

    visa.write("SINGle")
    deadline = time.monotonic() + 30
    while visa.query("TRIGger:STATe?") != "STOP":
        assert time.monotonic() < deadline, "the single capture did not end"
        time.sleep(0.05)

    visa.write("ACQuire1:MEMory?")
    fields, samples = read_record(visa)
    assert int(fields["Memory Length"]) == len(samples) == 100000, fields["Memory Length"]
    volts_per_code = float(fields["Vertical Scale"]) / CODES_PER_DIVISION
    codes, frequency = amplitude_and_frequency(samples, float(fields["Sampling Period"]))
    check_close("amplitude (V)", codes * volts_per_code, VPP)
    check_close("frequency (Hz)", frequency, FREQUENCY)

    # The scale reaches the front end: at half the volts per division the same signal has twice the codes.
    visa.write("CHANnel1:SCALe 0.5;:HEADer OFF;:SINGle")
    assert visa.query("*OPC?") == "1"
    while visa.query("TRIGger:STATe?") != "STOP":
        time.sleep(0.05)
    finer = visa.query_binary_values("ACQuire1:MEMory?", datatype="h", is_big_endian=True)
    check_close("codes at 0.5 V/div", amplitude_and_frequency(finer, 1)[0], 2 * codes)
    assert visa.query("SYSTem:ERRor?").startswith("+0")
    visa.close()


def lxi(port):
    answer = subprocess.run(["lxi", "scpi", "-r", "-a", "127.0.0.1", "-p", str(port), "CHANnel1:SCALe?"],
                            capture_output=True, text=True, timeout=60)
    if answer.stdout.strip() != "5.000E-01":
        sys.exit(f"lxi: {answer.stdout!r} {answer.stderr!r}")
    print("lxi:", answer.stdout.strip())


def main():
    port = free_port()
    with tempfile.TemporaryDirectory(prefix="dso-visa-") as root:
        scope = start(sys.argv[1], root, port)
        try:
            session(port)
            lxi(port)
        finally:
            scope.terminate()
            scope.wait(30)


if __name__ == "__main__":
    main()
