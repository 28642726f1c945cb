#!/usr/bin/env python3
"""A squad on loopback (skarvel-relay and skarvel_squad processes) and a stranger who
forges datagrams at it: what it sends changes nothing but the members' counters.

usage: hostile_test.py TOOL RELAY SCENARIO   (SCENARIO: one of the functions in SCENARIOS)

The stranger is off the path: it knows what anyone can know (the host's id, which the
squad code gives; the members' and the relay's addresses) and sees none of the squad's
datagrams. It sends from its own socket, and with the relay's source address the way an
attacker on the internet forges a source: a raw IPv4 socket that writes its own header,
which needs CAP_NET_RAW (without it the test is skipped, exit status 77). Forged datagrams
that leave the members' state alone must at least reach them: every scenario checks the
members counted them.
"""
import os
import random
import select
import socket
import string
import struct
import subprocess
import sys
import threading
import time

from json_lines import Failure, JsonLines

TOOL, RELAY_EXE = (sys.argv[1], sys.argv[2]) if len(sys.argv) > 2 else ("skarvel_squad", "skarvel-relay")
SKIP = 77
VERSION = 2  # the relay's wire version
processes = []


class Member(JsonLines):
    """One skarvel_squad process and the JSON lines it printed."""

    timeout = 15

    def __init__(self, name, *args):
        self.name = name
        self.proc = subprocess.Popen([TOOL, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        processes.append(self.proc)
        self.me = None
        self.id = None
        self.port = None
        self.read_lines()

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def ask(self, command, kind):
        self.send(command)
        return self.expect(kind, lambda e: e.get("k") == kind)

    def exchange(self, other, text):
        self.send(f"0 {text}")
        other.expect(f"state {text!r}", lambda e: e.get("k") == "state" and e.get("s") == text
                     and e.get("peer") == self.me)

    def direct(self):
        return self.ask("/how", "how")["direct"]

    def until_direct(self, timeout=15):
        deadline = time.monotonic() + timeout
        while not self.direct():
            if time.monotonic() > deadline:
                raise Failure(f"{self.name}: never went direct")
            time.sleep(0.2)

    def never_saw(self, kinds):
        bad = [e for e in self.seen + self.unmatched if e.get("k") in kinds]
        if bad:
            raise Failure(f"{self.name}: unexpected {bad}")


def start_relay(*extra):
    p = subprocess.Popen([RELAY_EXE, "--listen", "127.0.0.1:0", *extra],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    processes.append(p)
    line = p.stdout.readline()
    if "listening" not in line:
        raise Failure(f"relay did not start: {line!r}")
    host, port = line.split()[-1].rsplit(":", 1)
    return p, (host, int(port))


def open_member(name, mode, code, relay):
    m = Member(name, mode, code, "--relay", f"{relay[0]}:{relay[1]}")
    e = m.expect("open", lambda e: e.get("k") in ("open", "error"), timeout=40)
    if e["k"] != "open":
        raise Failure(f"{name}: {e}")
    m.me, m.id, m.port = e["me"], bytes.fromhex(e["id"]), e["port"]
    return m


def new_code():
    return "".join(random.choice(string.ascii_lowercase) for _ in range(6))


class Spoofer:
    """Sends UDP datagrams on loopback with any source address, as a raw socket allows."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)

    def send(self, source, to, payload):
        udp = struct.pack("!HHHH", source[1], to[1], 8 + len(payload), 0)  # no checksum: allowed in IPv4
        ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp) + len(payload), 0, 0, 64, socket.IPPROTO_UDP, 0,
                         socket.inet_aton(source[0]), socket.inet_aton(to[0]))
        self.sock.sendto(ip + udp + payload, (to[0], 0))


def can_spoof():
    try:
        Spoofer()
    except PermissionError as e:
        return f"no raw sockets here ({e}); run as root or with CAP_NET_RAW"
    return None


def address_bytes(host, port):
    """A relay wire address: family 4, the IPv4 address in 16 bytes, the port."""
    return bytes([4]) + socket.inet_aton(host) + bytes(12) + struct.pack("!H", port)


class Stranger:
    """The stranger's own socket: it answers every probe that reaches it with the probe's nonce
    (it cannot sign in the host's name), and counts any QUIC packet a member sends it."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.address = self.sock.getsockname()
        self.probes = 0
        self.quic = 0
        self.stop = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while not self.stop:
            ready, _, _ = select.select([self.sock], [], [], 0.1)
            if not ready:
                continue
            data, source = self.sock.recvfrom(2048)
            if data and data[0] & 0x40:
                self.quic += 1
            elif len(data) == 146 and data[:2] == b"\x21\x01":
                self.probes += 1
                # from = the probe's to, to = the probe's from, its nonce, a signature of zeros.
                self.sock.sendto(b"\x21\x02" + data[34:66] + data[2:34] + data[66:82] + bytes(64), source)

    def answer(self, to, host_id, guest_id):
        """An answer to a probe it never saw: a nonce of its own."""
        self.sock.sendto(b"\x21\x02" + host_id + guest_id + os.urandom(16) + os.urandom(64), to)


def forged_found(host_id, at):
    """A lookup answer for the host naming the stranger's address, with a nonce the guest never sent."""
    return bytes([VERSION, 6]) + host_id + os.urandom(16) + b"\x01" + address_bytes(*at) + b"\x00"


def old_found(host_id, at):
    """The 55-byte answer that took the path before answers named their lookups."""
    return bytes([1, 6]) + host_id + b"\x01" + address_bytes(*at) + b"\x00"


# ---- scenarios ----

def found_and_answer():
    """While a squad is direct, forged lookup answers from the relay's address and from the
    stranger's, and forged probe answers from the stranger's: the guest's path does not move,
    the squad carries lines on."""
    spoof = Spoofer()
    _, relay = start_relay()
    code = new_code()
    host = open_member("host", "host", code, relay)
    guest = open_member("guest", "guest", code.upper(), relay)
    guest.exchange(host, "hello host")
    guest.until_direct()
    host.until_direct()
    stranger = Stranger()
    host_id, guest_id = host.id, guest.id
    at_guest = ("127.0.0.1", guest.port)
    sent_found = 0
    until = time.monotonic() + 4
    while time.monotonic() < until:
        spoof.send(relay, at_guest, forged_found(host_id, stranger.address))
        spoof.send(relay, at_guest, old_found(host_id, stranger.address))
        stranger.sock.sendto(forged_found(host_id, stranger.address), at_guest)  # from no relay at all
        sent_found += 1
        stranger.answer(at_guest, host_id, guest_id)
        if not guest.direct():
            raise Failure("guest: the path left the direct one it had")
        time.sleep(0.2)
    guest.exchange(host, "still here")
    host.exchange(guest, "and back")
    if not (guest.direct() and host.direct()):
        raise Failure("the squad is no longer direct")
    stranger.stop = True
    stranger.thread.join(2)
    if stranger.quic or stranger.probes:
        raise Failure(f"the stranger got {stranger.quic} QUIC packets and {stranger.probes} probes of the guest's")
    dropped = guest.ask("/dropped", "dropped")
    # Every forged found of this version reached the guest and was counted (old ones are not even ours).
    if dropped["relay"] < sent_found or dropped["unasked"] < sent_found:
        raise Failure(f"guest: counted {dropped} for {sent_found} forged answers of each kind")
    for m in (host, guest):
        m.never_saw(("left", "closed"))


def held():
    """Forged "refused: held" for the host's registration every 2 s, for longer than the relay
    keeps a silent endpoint: the host keeps renewing, stays findable and a new guest joins.
    The relay forgets after 15 s here (60 s in service), and endpoints renew at a third of that."""
    forget = 15
    spoof = Spoofer()
    _, relay = start_relay("--forget", str(forget))
    code = new_code()
    host = open_member("host", "host", code, relay)
    at_host = ("127.0.0.1", host.port)
    sent = 0
    until = time.monotonic() + forget + 6
    while time.monotonic() < until:
        # A guessed challenge; the bare four bytes that once sufficed, in this version and the last.
        spoof.send(relay, at_host, bytes([VERSION, 9, 3, 5]) + os.urandom(24))
        spoof.send(relay, at_host, bytes([VERSION, 9, 3, 5]))
        spoof.send(relay, at_host, bytes([1, 9, 3, 5]))
        sent += 1
        time.sleep(2)
    listed = host.ask("/addresses", "addresses")["list"]
    if f"relay {relay[0]}:{relay[1]}" not in listed:
        raise Failure(f"host: no longer registered: {listed}")
    guest = open_member("guest", "guest", code, relay)
    guest.exchange(host, "found you")
    host.exchange(guest, "welcome")
    dropped = host.ask("/dropped", "dropped")
    if dropped["relay"] < sent:
        raise Failure(f"host: counted {dropped} for {sent} forged refusals")
    host.never_saw(("left", "closed"))


SCENARIOS = {f.__name__: f for f in (found_and_answer, held)}


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    why = can_spoof()
    if why:
        print(f"SKIP {sys.argv[3]}: {why}")
        return SKIP
    try:
        SCENARIOS[sys.argv[3]]()
    except Failure as f:
        print(f"FAIL {sys.argv[3]}: {f}", file=sys.stderr)
        return 1
    finally:
        for p in processes:
            if p.poll() is None:
                p.kill()
                p.wait()
    print(f"ok {sys.argv[3]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
