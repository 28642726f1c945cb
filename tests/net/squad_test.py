#!/usr/bin/env python3
"""Squad rooms of several skarvel_squad processes over QUIC on loopback.

usage: squad_test.py TOOL SCENARIO   (SCENARIO: one of the functions in SCENARIOS)

Every wait is on a condition: a JSON line that matches, read with a time limit.
"""
import random
import signal
import string
import subprocess
import sys
import time

from json_lines import Failure, JsonLines

TOOL = sys.argv[1] if len(sys.argv) > 1 else "skarvel_squad"
LINK_LOST = 15  # seconds: the transport's idle timeout (5 s) plus room to spare
members = []




class Member(JsonLines):
    """One skarvel_squad process and the JSON lines it printed."""

    def __init__(self, name, *args):
        self.name = name
        self.proc = subprocess.Popen([TOOL, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.me = None
        self.port = None
        self.read_lines()
        members.append(self)

    def expect_state(self, sender, text, ch=0, timeout=10):
        return self.expect(f"state {text!r} from {sender.name}",
                           lambda e: e.get("k") == "state" and e.get("peer") == sender.me
                           and e.get("s") == text and e.get("ch") == ch, timeout)

    def never_saw(self, kinds):
        bad = [e for e in self.seen if e.get("k") in kinds]
        if bad:
            raise Failure(f"{self.name}: unexpected {bad}")

    def say(self, ch, text):
        self.proc.stdin.write(f"{ch} {text}\n")
        self.proc.stdin.flush()

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def finish(self, timeout=10):
        self.proc.stdin.close()
        return self.proc.wait(timeout)

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(5)


def new_code():
    return "".join(random.choice(string.ascii_lowercase) for _ in range(6))


def open_host(code, name="host"):
    h = Member(name, "host", code, "--listen", "127.0.0.1:0")
    e = h.expect("open", lambda e: e.get("k") in ("open", "error"))
    if e["k"] != "open":
        raise Failure(f"{name}: {e}")
    h.me, h.port = e["me"], e["port"]
    return h


def open_guest(code, port, name):
    g = Member(name, "guest", code, "--connect", f"127.0.0.1:{port}")
    e = g.expect("open", lambda e: e.get("k") in ("open", "error"), timeout=40)
    if e["k"] != "open":
        raise Failure(f"{name}: {e}")
    g.me = e["me"]
    return g


def refused(code, port, name):
    g = Member(name, "guest", code, "--connect", f"127.0.0.1:{port}")
    e = g.expect("open or error", lambda e: e.get("k") in ("open", "error"), timeout=40)
    if e["k"] != "error":
        raise Failure(f"{name}: was let in: {e}")
    if g.proc.wait(10) != 1:
        raise Failure(f"{name}: exit status {g.proc.returncode}")
    return e["error"]


def probe(code, port, alpn=None):
    args = ["probe", code, "--connect", f"127.0.0.1:{port}"] + (["--alpn", alpn] if alpn else [])
    p = Member("probe", *args)
    return p.expect("probe", lambda e: e.get("k") == "probe", timeout=15)


def squad(n_guests):
    code = new_code()
    h = open_host(code)
    guests = [open_guest(code.upper() if i % 2 else code, h.port, f"guest{i + 1}") for i in range(n_guests)]
    return code, h, guests


def everyone_hears_everyone(group, tag):
    for m in group:
        m.say(0, f"{m.name}-{tag}")
    for m in group:
        for other in group:
            if other is not m:
                m.expect_state(other, f"{other.name}-{tag}")


def exchange():
    code, h, guests = squad(3)
    group = [h, *guests]
    everyone_hears_everyone(group, "one")
    everyone_hears_everyone(group, "two")
    guests[0].say(7, "voice")  # any nonzero channel is channel 1
    for m in (h, guests[1], guests[2]):
        m.expect_state(guests[0], "voice", ch=1)
    h.send("/how")
    how = h.expect("how", lambda e: e.get("k") == "how")
    if how.get("direct") is not True or not isinstance(how.get("ms"), int):
        raise Failure(f"host: link quality {how}")
    # The host closing ends every guest's room with its reason.
    if h.finish() != 0:
        raise Failure("host: exit status")
    for g in guests:
        e = g.expect("closed", lambda e: e.get("k") == "closed")
        if "bye" not in e["why"]:
            raise Failure(f"{g.name}: closed without the reason: {e}")


def full():
    code, h, guests = squad(3)
    everyone_hears_everyone([h, *guests], "one")
    why = refused(code, h.port, "guest4")
    if why != "full":
        raise Failure(f"guest4: refused with {why!r}, not 'full'")
    # The first three stay and carry on.
    everyone_hears_everyone([h, *guests], "two")
    for m in [h, *guests]:
        m.never_saw(("left", "closed"))


def kill_guest():
    code, h, (g1, g2) = squad(2)
    everyone_hears_everyone([h, g1, g2], "one")
    g2.kill()
    for m in (h, g1):
        m.expect(f"left of {g2.name}", lambda e: e.get("k") == "left" and e.get("peer") == g2.me, LINK_LOST)
    everyone_hears_everyone([h, g1], "two")


def kill_host():
    code, h, guests = squad(2)
    everyone_hears_everyone([h, *guests], "one")
    h.kill()
    for g in guests:
        e = g.expect("closed", lambda e: e.get("k") == "closed", LINK_LOST)
        if "timed out" not in e["why"]:
            raise Failure(f"{g.name}: closed without the transport's text: {e}")


def alpn():
    code = new_code()
    h = open_host(code)
    e = probe(code, h.port, alpn="other/1")
    if e["ok"] or "handshake failed" not in e.get("error", ""):
        raise Failure(f"a client offering another ALPN got {e}")
    e = probe(code, h.port)
    if not e["ok"]:
        raise Failure(f"a client offering skarvel/1 got {e}")
    # The one that got in came and went; the refused handshake never became a member.
    h.expect("left of the probe", lambda e: e.get("k") == "left")
    if sum(e.get("k") == "left" for e in h.seen) != 1:
        raise Failure(f"host: {h.seen}")


def pinning():
    code, other = new_code(), new_code()
    h = open_host(code)
    # A guest of another squad dials its own host's id at this host's address.
    why = refused(other, h.port, "stranger")
    if why != "nobody":
        raise Failure(f"stranger: refused with {why!r}, not 'nobody'")
    e = probe(other, h.port)
    if e["ok"] or "not the id dialled" not in e.get("error", ""):
        raise Failure(f"a server with another key was not refused: {e}")


SCENARIOS = {f.__name__: f for f in (exchange, full, kill_guest, kill_host, alpn, pinning)}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        SCENARIOS[sys.argv[2]]()
    except Failure as f:
        print(f"FAIL {sys.argv[2]}: {f}", file=sys.stderr)
        return 1
    finally:
        for m in members:
            if m.proc.poll() is None:
                m.proc.kill()
                m.proc.wait()
    print(f"ok {sys.argv[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
