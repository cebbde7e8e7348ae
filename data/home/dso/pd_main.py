# The CAN FD decoder of the instrument: asks the instrument for bus B2's CAN FD line, probe, rates and sample point,
# reads that line's record over the remote interface, decodes the CAN FD frames on it and writes their fields to
# /home/dso/Disk/decode.json, where the instrument's bus decoder imports them. Runs under MicroPython and under
# CPython alike.
#
# Arguments: the port of the instrument's socket, then "once" for a single pass.
import sys
import time

try:
    import usocket as socket
except ImportError:
    import socket

PORT = int(sys.argv[1]) if len(sys.argv) > 1 else 3000
ONCE = len(sys.argv) > 2 and sys.argv[2] == "once"
RESULTS = "home/dso/Disk/decode.json"  # the instrument's storage is the working folder
ANALOG_SOURCES = ("CH1", "CH2", "CH3", "CH4")
DOMINANT_HIGH_PROBES = ("CANH",)  # CAN_H rises when dominant; CAN_L, Tx and Rx fall
IDLE_BITS = 10  # recessive bits before a start of frame
LENGTHS = (0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64)
CRC17 = (17, 0x3685B)
CRC21 = (21, 0x302899)


class Link:
    def __init__(self, port):
        self.sock = socket.socket()
        self.sock.connect(socket.getaddrinfo("127.0.0.1", port)[0][-1])

    def send(self, line):
        self.sock.send((line + "\n").encode())

    def take(self, count):
        data = b""
        while len(data) < count:
            part = self.sock.recv(min(65536, count - len(data)))
            if not part:
                sys.exit(0)  # the instrument has closed the link
            data += part
        return data

    def query(self, line):
        self.send(line)
        reply = b""
        while True:
            byte = self.take(1)
            if byte == b"\n":
                return reply.decode().strip()
            reply += byte

    # The header text before the block, and the block's bytes.
    def block(self, line):
        self.send(line)
        header = b""
        while True:
            byte = self.take(1)
            if byte == b"#":
                break
            header += byte
        digits = int(self.take(1).decode())
        length = int(self.take(digits).decode()) if digits else 0
        data = self.take(length)
        self.take(1)  # the line end
        return header.decode(), data


def header_field(header, key, default):
    at = header.find(key + ",")
    if at < 0:
        return default
    end = header.find(";", at)
    return float(header[at + len(key) + 1:end])


def crc_of(bits, crc):
    degree, generator = crc
    message = list(bits) + [0] * degree
    message[0] ^= 1  # the register starts as a 1 and zeros
    for i in range(len(message) - degree):
        if message[i]:
            for k in range(degree + 1):
                message[i + k] ^= (generator >> (degree - k)) & 1
    value = 0
    for bit in message[-degree:]:
        value = value << 1 | bit
    return value


class Bits:
    """Reads bits from the levels (1 recessive), resynchronising on every edge."""

    def __init__(self, levels, start, nominal, fast, sample_point):
        self.levels = levels
        self.sample_point = sample_point
        self.at = start
        self.nominal = nominal
        self.fast = fast
        self.length = nominal
        self.run = 0
        self.last = 1
        self.stuff = 0
        self.covered = []
        self.fixed = 0

    def raw(self):
        point = int(self.at + self.sample_point * self.length)
        if point >= len(self.levels):
            raise IndexError
        bit = self.levels[point]
        # The next bit starts at the next edge near where it is due, else one bit on.
        due = self.at + self.length
        nxt = due
        for i in range(int(self.at + 0.5 * self.length), min(len(self.levels), int(due + 0.5 * self.length))):
            if self.levels[i] != bit:
                nxt = i
                break
        self.at = nxt
        return bit

    def dynamic(self):
        if self.run == 5:
            self.covered.append(self.raw())
            self.stuff += 1
            self.run = 1
            self.last = self.covered[-1]
        bit = self.raw()
        self.covered.append(bit)
        self.run = self.run + 1 if bit == self.last else 1
        self.last = bit
        return bit

    def value(self, count):
        result = 0
        for _ in range(count):
            result = result << 1 | self.dynamic()
        return result

    def end_dynamic(self):
        if self.run == 5:
            self.covered.append(self.raw())
            self.stuff += 1

    def fixed_value(self, count):
        result = 0
        for _ in range(count):
            if self.fixed % 4 == 0:
                self.raw()
            self.fixed += 1
            result = result << 1 | self.raw()
        return result


def note(out, start, end, kind, text):
    out.append('{"ss": %d, "es": %d, "content": [%d, "%s"]}' % (int(start), int(end), kind, text))


def decode_frame(bits, out):
    begin = bits.at
    bits.dynamic()  # start of frame
    note(out, begin, bits.at, 0, "SOF")
    at = bits.at
    ident = bits.value(11)
    srr = bits.dynamic()
    extended = bits.dynamic()
    note(out, at, bits.at, 1, "ID: 0x%X" % ident)
    if extended:
        at = bits.at
        extension = bits.value(18)
        note(out, at, bits.at, 2, "Extended ID: 0x%X" % (ident << 18 | extension))
        bits.dynamic()  # RRS
    elif srr:
        return False  # a classic remote frame: not for this decoder
    if not bits.dynamic():
        return False  # FDF dominant: a classic frame
    bits.dynamic()  # res
    brs = bits.dynamic()
    if brs:
        bits.length = bits.fast
    bits.dynamic()  # ESI
    at = bits.at
    dlc = bits.value(4)
    note(out, at, bits.at, 3, "DLC: %d" % dlc)
    for index in range(LENGTHS[dlc]):
        at = bits.at
        note(out, at, at, 4, "")  # placeholder, replaced below
        byte = bits.value(8)
        out[-1] = '{"ss": %d, "es": %d, "content": [4, "DB %d: 0x%02X"]}' % (int(at), int(bits.at), index, byte)
    bits.end_dynamic()
    at = bits.at
    count = bits.fixed_value(4)
    covered = bits.covered + [(count >> k) & 1 for k in (3, 2, 1, 0)]
    crc = CRC17 if LENGTHS[dlc] <= 16 else CRC21
    value = bits.fixed_value(crc[0])
    good = value == crc_of(covered, crc)
    note(out, at, bits.at, 5, "CRC-%d: 0x%X" % (crc[0], value))
    if not good:
        note(out, at, bits.at, 6, "CRC is invalid")
    bits.length = bits.nominal
    bits.raw()  # CRC delimiter
    bits.raw()  # acknowledge
    bits.raw()  # its delimiter
    at = bits.at
    for _ in range(7):
        bits.raw()
    note(out, at, bits.at, 7, "EOF")
    return True


def decode(levels, nominal, fast, sample_point):
    out = []
    i = 0
    idle = 0
    while i < len(levels):
        if levels[i]:
            idle += 1
            i += 1
            continue
        if idle >= IDLE_BITS * nominal:
            bits = Bits(levels, i, nominal, fast, sample_point)
            mark = len(out)
            try:
                whole = decode_frame(bits, out)
            except IndexError:
                del out[mark:]  # the record ends inside the frame
                break
            if not whole:
                del out[mark:]
            i = max(i + 1, int(bits.at))
            # After the end of a frame the bus is idle again: the next one may follow its intermission.
            idle = IDLE_BITS * nominal if whole else 0
            continue
        i += 1
        idle = 0
    return out


class BusSettings:
    """What the instrument holds for the bus: its line, what the line carries, the two rates and the sample point."""

    def __init__(self, link):
        self.source = link.query("PYDEcode:CANFD:SOURce?")
        self.probe = link.query("PYDEcode:CANFD:PROBe?")
        self.nominal = int(link.query("PYDEcode:CANFD:BITRate?"))
        self.fast = int(link.query("PYDEcode:CANFD:FASTBITRate?"))
        point = int(link.query("PYDEcode:CANFD:SAMPLEpoint?"))
        self.sample_point = min(max(point, 1), 99) / 100


def record_of(link, source):
    """The line's samples, its sampling period and the level between its two states, or None."""
    if source in ANALOG_SOURCES:
        header, data = link.block("ACQuire%d:MEMory?" % (ANALOG_SOURCES.index(source) + 1))
    else:
        header, data = link.block(source + ":MEMory?")
    period = header_field(header, "Sampling Period", 1e-8)
    samples = []
    for i in range(0, len(data) - 1, 2):
        word = data[i] << 8 | data[i + 1]
        samples.append(word - 65536 if word >= 32768 else word)
    if source in ANALOG_SOURCES:
        if not samples or max(samples) - min(samples) < 4:
            return None
        return samples, period, (max(samples) + min(samples)) / 2
    if not samples or min(samples) == max(samples):
        return None
    return samples, period, 0.5


def one_pass(link):
    bus = BusSettings(link)
    record = record_of(link, bus.source)
    notes = []
    if record and bus.nominal > 0 and bus.fast > 0:
        samples, period, middle = record
        if bus.probe in DOMINANT_HIGH_PROBES:
            levels = [0 if s > middle else 1 for s in samples]
        else:
            levels = [0 if s < middle else 1 for s in samples]
        notes = decode(levels, 1 / (bus.nominal * period), 1 / (bus.fast * period), bus.sample_point)
    with open(RESULTS, "w") as results:
        results.write("[\n" + ",\n".join(notes) + "\n]\n")
    link.send("UPYDFlag PYDSTandby")
    return len(notes)


link = Link(PORT)
while True:
    one_pass(link)
    if ONCE:
        break
    time.sleep(1)
