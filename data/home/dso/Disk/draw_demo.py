# Draws a small panel on the instrument's screen through its remote interface, then keeps it until a front-panel key
# ends the script. Runs under MicroPython and under CPython alike.
import sys
import time

try:
    import usocket as socket
except ImportError:
    import socket

PORT = int(sys.argv[1]) if len(sys.argv) > 1 else 3000


class Instrument:
    def __init__(self, port):
        self.link = socket.socket()
        self.link.connect(socket.getaddrinfo("127.0.0.1", port)[0][-1])

    def send(self, line):
        self.link.send((line + "\n").encode())

    def query(self, line):
        self.send(line)
        reply = b""
        while not reply.endswith(b"\n"):
            byte = self.link.recv(1)
            if not byte:
                sys.exit(0)  # the instrument has closed the link
            reply += byte
        return reply.decode().strip()


def draw(scope):
    scope.send('PYFLag "ON"')
    scope.send('PYWID "150,80,500,280,"')
    scope.send('PYSETColor "40,60,90,"')
    scope.send('PYFILLREct "0,0,500,280,"')
    scope.send('PYSETColor "255,230,60,"')
    # A zigzag across the panel.
    for x in range(20, 480, 20):
        high = (x // 20) % 2
        scope.send('PYLIne "%d,%d,%d,%d,"' % (x, 100 if high else 180, x + 20, 180 if high else 100))
    scope.send('PYSETColor "60,200,80,"')
    scope.send('PYFILLELlipse "420,60,30,30,"')
    scope.send('PYSETColor "255,255,255,"')
    scope.send('PYREct "10,10,480,260,"')
    scope.send('PYTExt "250,250,Press any key to end"')
    scope.send("PYDraw")


scope = Instrument(PORT)
draw(scope)
while True:
    # The instrument ends the script; meanwhile it keeps the link busy enough to notice a closed socket.
    scope.query("*OPC?")
    time.sleep(0.2)
