#!/usr/bin/env python3
"""Squads behind home routers, in network namespaces this test makes (and one
scenario, loopback, of the same processes without namespaces).

usage: netns_test.py TOOL RELAY SCENARIO   (SCENARIO: one of the functions in SCENARIOS)

An "internet" namespace holds the relays (203.0.113.1 and .2) on a bridge;
each player sits on a LAN of its own behind a router namespace that does
address translation with nftables masquerade, either keeping the inside port
(the common home router) or picking a random one per destination, and drops
what the internet sends it unasked, as home routers do. Nothing is
sent outside loopback and these namespaces. Needs root (or CAP_NET_ADMIN),
ip and nft; without them the test is skipped (exit status 77).
"""
import os
import random
import shutil
import signal
import string
import subprocess
import sys
import time

from json_lines import Failure, JsonLines

TOOL, RELAY_EXE = (sys.argv[1], sys.argv[2]) if len(sys.argv) > 2 else ("skarvel_squad", "skarvel-relay")
SKIP = 77
TAG = f"skv{os.getpid() % 100000}"
INET = f"{TAG}i"
RELAYS = ["203.0.113.1:3478", "203.0.113.2:3478"]
namespaces = []
processes = []




def sh(*args, check=True):
    r = subprocess.run(list(args), capture_output=True, text=True)
    if check and r.returncode != 0:
        raise Failure(f"{' '.join(args)}: {r.stderr.strip()}")
    return r


def netns(name):
    sh("ip", "netns", "add", name)
    namespaces.append(name)
    sh("ip", "-n", name, "link", "set", "lo", "up")
    return name


def in_ns(ns, *args, check=True):
    return sh("ip", "netns", "exec", ns, *args, check=check)


def nft(ns, script):
    r = subprocess.run(["ip", "netns", "exec", ns, "nft", "-f", "-"], input=script, capture_output=True, text=True)
    if r.returncode != 0:
        raise Failure(f"nft in {ns}: {r.stderr.strip()}")


def make_internet():
    netns(INET)
    sh("ip", "-n", INET, "link", "add", "br0", "type", "bridge")
    sh("ip", "-n", INET, "link", "set", "br0", "up")
    for a in ("203.0.113.1/24", "203.0.113.2/24"):
        sh("ip", "-n", INET, "addr", "add", a, "dev", "br0")


def make_home(n, random_ports, player=None, lan="eth0"):
    """Player n's LAN (10.0.n.0/24) behind router n (203.0.113.1n on the internet). Given a
    player namespace, router n becomes a second way out of it, on interface `lan`."""
    router = netns(f"{TAG}r{n}")
    first = player is None
    player = player or netns(f"{TAG}p{n}")
    sh("ip", "-n", router, "link", "add", "name", "wan", "type", "veth", "peer", "name", f"r{n}", "netns", INET)
    sh("ip", "-n", INET, "link", "set", f"r{n}", "master", "br0", "up")
    sh("ip", "-n", router, "addr", "add", f"203.0.113.{10 + n}/24", "dev", "wan")
    sh("ip", "-n", router, "link", "set", "wan", "up")
    sh("ip", "-n", router, "link", "add", "lan", "type", "veth", "peer", "name", lan, "netns", player)
    sh("ip", "-n", router, "addr", "add", f"10.0.{n}.1/24", "dev", "lan")
    sh("ip", "-n", router, "link", "set", "lan", "up")
    sh("ip", "-n", player, "addr", "add", f"10.0.{n}.2/24", "dev", lan)
    sh("ip", "-n", player, "link", "set", lan, "up")
    if first:
        sh("ip", "-n", player, "route", "add", "default", "via", f"10.0.{n}.1")
    in_ns(router, "sysctl", "-q", "-w", "net.ipv4.ip_forward=1")
    nft(router, f"""
table ip nat {{
  chain post {{
    type nat hook postrouting priority srcnat; policy accept;
    oifname "wan" masquerade{" random" if random_ports else ""}
  }}
}}
table ip filter {{
  chain input {{
    # As every home router: nothing unasked-for from the internet reaches the router itself.
    type filter hook input priority filter; policy accept;
    iifname "wan" ct state established,related accept
    iifname "wan" drop
  }}
}}
""")
    return router, player


def cut(router, other_outside):
    """Drops everything between this router's LAN and another router's outside address."""
    nft(router, f"""
table ip cut {{
  chain between {{
    type filter hook forward priority filter; policy accept;
    ip daddr {other_outside} drop
    ip saddr {other_outside} drop
  }}
}}
""")


def mend(router):
    in_ns(router, "nft", "delete", "table", "ip", "cut")


def in_namespace(ns, command):
    return ["ip", "netns", "exec", ns, *command] if ns else command


def start_relay(address, ns=INET):
    p = subprocess.Popen(in_namespace(ns, [RELAY_EXE, "--listen", address]),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    processes.append(p)
    line = p.stdout.readline()
    if "listening" not in line:
        raise Failure(f"relay at {address} did not start: {line!r}")
    p.address = line.split()[-1]
    return p


def stop(p):
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
        p.wait(5)


class Member(JsonLines):
    """One skarvel_squad process in a namespace and the JSON lines it printed."""

    timeout = 15

    def __init__(self, name, ns, *args):
        self.name = name
        self.proc = subprocess.Popen(in_namespace(ns, [TOOL, *args]), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, bufsize=1)
        processes.append(self.proc)
        self.me = None
        self.read_lines()

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def exchange(self, other, text):
        self.send(f"0 {text}")
        other.expect(f"state {text!r}", lambda e: e.get("k") == "state" and e.get("s") == text
                     and e.get("peer") == self.me)

    def how(self):
        self.send("/how")
        e = self.expect("how", lambda e: e.get("k") == "how")
        return e["direct"], e.get("ms")

    def until_how(self, direct, timeout=15):
        deadline = time.monotonic() + timeout
        while True:
            d, ms = self.how()
            if d == direct:
                return ms
            if time.monotonic() > deadline:
                raise Failure(f"{self.name}: room_how stayed {[d, ms]}, wanted direct {direct}")
            time.sleep(0.25)

    def stays(self, direct, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            d, ms = self.how()
            if d != direct:
                raise Failure(f"{self.name}: room_how went {[d, ms]}, wanted direct {direct} throughout")
            time.sleep(0.25)

    def never_saw(self, kinds):
        bad = [e for e in self.seen + self.unmatched if e.get("k") in kinds]
        if bad:
            raise Failure(f"{self.name}: unexpected {bad}")


def new_code():
    return "".join(random.choice(string.ascii_lowercase) for _ in range(6))


def open_member(name, ns, mode, code, relays=RELAYS):
    args = [mode, code]
    for r in relays:
        args += ["--relay", r]
    m = Member(name, ns, *args)
    e = m.expect("open", lambda e: e.get("k") in ("open", "error"), timeout=40)
    if e["k"] != "open":
        raise Failure(f"{name}: {e}")
    m.me = e["me"]
    return m


def squad(random_a=False, random_b=False):
    make_internet()
    for r in RELAYS:
        start_relay(r)
    (ra, pa), (rb, pb) = make_home(1, random_a), make_home(2, random_b)
    code = new_code()
    host = open_member("host", pa, "host", code)
    guest = open_member("guest", pb, "guest", code)
    host.exchange(guest, "hello guest")
    guest.exchange(host, "hello host")
    return host, guest, ra, rb


# ---- scenarios ----

def loopback():
    """No namespaces: the relay and both players on loopback, as the game's processes are run."""
    relay = start_relay("127.0.0.1:0", ns=None)
    code = new_code()
    host = open_member("host", None, "host", code, relays=[relay.address])
    guest = open_member("guest", None, "guest", code.upper(), relays=[relay.address])
    guest.exchange(host, "by code alone")
    host.exchange(guest, "and back")
    guest.until_how(True)
    host.send("/addresses")
    listed = host.expect("addresses", lambda e: e.get("k") == "addresses")["list"]
    if f"relay {relay.address}" not in listed:
        raise Failure(f"host: own addresses {listed} lack the relay")


def direct():
    """Routers that keep the inside port: the probes meet and the squad goes direct."""
    host, guest, _, _ = squad()
    guest.until_how(True)
    host.until_how(True)
    host.exchange(guest, "straight")


def relayed():
    """Routers that pick a new port per destination: the squad stays on the relay and works."""
    host, guest, _, _ = squad(random_a=True, random_b=True)
    guest.stays(False, 4)
    host.stays(False, 1)
    host.exchange(guest, "through the relay")
    guest.exchange(host, "and back")


def fallback():
    """Cutting the direct route mid-squad falls back to the relay without losing the room."""
    host, guest, ra, _ = squad()
    guest.until_how(True)
    host.until_how(True)
    cut(ra, "203.0.113.12")
    host.until_how(False, timeout=10)
    guest.until_how(False, timeout=10)
    host.exchange(guest, "after the cut")
    guest.exchange(host, "still here")
    mend(ra)
    guest.until_how(True, timeout=20)
    host.exchange(guest, "mended")
    host.never_saw(("left", "closed"))
    guest.never_saw(("left", "closed"))


def mixed_paths():
    """One guest direct and one relayed: the host's room_how answers [false, ...]."""
    make_internet()
    for r in RELAYS:
        start_relay(r)
    (_, pa), (_, pb), (_, pc) = make_home(1, False), make_home(2, False), make_home(3, True)
    code = new_code()
    host = open_member("host", pa, "host", code)
    straight = open_member("direct guest", pb, "guest", code)
    straight.until_how(True)
    host.until_how(True)
    relayed_guest = open_member("relayed guest", pc, "guest", code)
    relayed_guest.exchange(host, "from behind the strict router")
    ms = host.until_how(False)
    if not isinstance(ms, int) or ms < 0:
        raise Failure(f"host: room_how's milliseconds {ms!r}")
    relayed_guest.stays(False, 2)
    straight.stays(True, 1)


def two_relays():
    """Two relays in the list: host and guest meet with both up, and with either one stopped."""
    make_internet()
    relays = [start_relay(r) for r in RELAYS]
    (_, pa), (_, pb) = make_home(1, False), make_home(2, False)
    for down in (None, 0, 1):
        if down is not None:
            stop(relays[down])
        # A fresh code each time: the old host's registration lingers at the relay until forgotten.
        code = new_code()
        host = open_member(f"host ({down} down)", pa, "host", code)
        guest = open_member(f"guest ({down} down)", pb, "guest", code)
        guest.exchange(host, f"met with relay {down} down")
        for m in (guest, host):
            m.proc.stdin.close()
            m.proc.wait(10)
        if down is not None:
            relays[down] = start_relay(RELAYS[down])


def moved():
    """The guest moves to another network mid-squad (another router, another outside address): it
    registers again, the room holds, and the direct path is found again."""
    host, guest, _, _ = squad()
    guest.until_how(True)
    host.until_how(True)
    player = f"{TAG}p2"
    make_home(3, False, player=player, lan="eth1")
    sh("ip", "-n", player, "link", "del", "eth0")
    sh("ip", "-n", player, "route", "replace", "default", "via", "10.0.3.1")
    deadline = time.monotonic() + 10
    while True:
        guest.send("/addresses")
        listed = " ".join(guest.expect("addresses", lambda e: e.get("k") == "addresses")["list"])
        if "local 10.0.3.2:" in listed and "outside 203.0.113.13:" in listed:
            break
        if time.monotonic() > deadline:
            raise Failure(f"guest: own addresses stayed {listed} after the move")
        time.sleep(0.25)
    guest.exchange(host, "moved")
    host.exchange(guest, "welcome back")
    guest.until_how(True, timeout=20)
    host.until_how(True, timeout=20)
    host.never_saw(("left", "closed"))
    guest.never_saw(("left", "closed"))


SCENARIOS = {f.__name__: f for f in (loopback, direct, relayed, fallback, mixed_paths, two_relays, moved)}
NEEDS_NO_NAMESPACES = {"loopback"}


def can_run():
    if not shutil.which("ip") or not shutil.which("nft"):
        return "ip and nft (iproute2, nftables) are not installed"
    probe = f"{TAG}probe"
    r = subprocess.run(["ip", "netns", "add", probe], capture_output=True, text=True)
    if r.returncode != 0:
        return f"cannot make network namespaces here ({r.stderr.strip()}); run as root"
    try:
        r = subprocess.run(["ip", "netns", "exec", probe, "nft", "list", "ruleset"], capture_output=True, text=True)
        if r.returncode != 0:
            return f"nft does not work in a namespace here ({r.stderr.strip()})"
    finally:
        subprocess.run(["ip", "netns", "del", probe], capture_output=True)
    return None


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    why = None if sys.argv[3] in NEEDS_NO_NAMESPACES else can_run()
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
        for ns in reversed(namespaces):
            subprocess.run(["ip", "netns", "del", ns], capture_output=True)
    print(f"ok {sys.argv[3]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
