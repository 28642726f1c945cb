#!/usr/bin/env python3
"""Figures of a squad room over real QUIC on loopback, one process per member
(the project's skarvel_squad tool): the latency from a say on one guest to the
state event on another guest through the host (median, 99th percentile), and
the host's CPU time while all four members send 28 states a second of 3.7 KB.
The latency includes both tools' standard input and output. Prints figures;
asserts nothing."""
import json, os, subprocess, sys, threading, time

tool, samples, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
CODE = "benchmark"


class Member:
    def __init__(self, args):
        self.p = subprocess.Popen([tool] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.opened = threading.Event()
        self.info = None
        self.lock = threading.Lock()
        self.states = 0
        self.latencies = []
        self.heard = threading.Condition(self.lock)
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.p.stdout:
            now = time.monotonic_ns()
            try:
                e = json.loads(line)
            except ValueError:
                continue
            if e.get("k") in ("open", "error") and not self.opened.is_set():
                self.info = e
                self.opened.set()
            elif e.get("k") == "state":
                with self.lock:
                    self.states += 1
                    s = e.get("s", "")
                    if s.startswith("t"):
                        self.latencies.append((now - int(s[1:])) / 1e3)
                    self.heard.notify_all()

    def say(self, text):
        self.p.stdin.write("0 " + text + "\n")
        self.p.stdin.flush()

    def close(self):
        try:
            self.p.stdin.write("/close\n")
            self.p.stdin.close()
        except BrokenPipeError:
            pass
        self.p.wait(timeout=10)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


host = Member(["host", CODE, "--listen", "127.0.0.1:0"])
host.opened.wait(20)
if not host.info or host.info.get("k") != "open":
    sys.exit(f"bench-room: host did not open: {host.info}")
guests = []
for _ in range(3):
    g = Member(["guest", CODE, "--connect", f"127.0.0.1:{host.info['port']}"])
    g.opened.wait(40)
    if not g.info or g.info.get("k") != "open":
        sys.exit(f"bench-room: guest did not open: {g.info}")
    guests.append(g)
members = [host] + guests

# Latency: guest 0 says, guest 1 hears, one message at a time.
a, b = guests[0], guests[1]
for _ in range(samples):
    with b.lock:
        before = len(b.latencies)
    a.say("t%d" % time.monotonic_ns())
    with b.lock:
        b.heard.wait_for(lambda: len(b.latencies) > before, timeout=5)
lat = sorted(b.latencies)
print("transport: QUIC on loopback, one skarvel_squad process per member")
if lat:
    print("say -> state through the host: median %.1f us, p99 %.1f us (%d samples, pipes included)"
          % (lat[len(lat) // 2], lat[len(lat) * 99 // 100], len(lat)))

# Load: 28 states a second of 3.7 KB from every member.
with host.lock:
    pass
counts0 = [m.states for m in members]
cpu0, wall0 = cpu_seconds(host.p.pid), time.monotonic()
body = "x" * 3700
sent = [0]


def load(m):
    period, start, n = 1 / 28, time.monotonic(), 0
    while time.monotonic() - start < seconds:
        m.say(body)
        n += 1
        time.sleep(max(0, start + n * period - time.monotonic()))
    sent[0] += n


threads = [threading.Thread(target=load, args=(m,)) for m in members]
for t in threads:
    t.start()
for t in threads:
    t.join()
time.sleep(0.3)
cpu, wall = cpu_seconds(host.p.pid) - cpu0, time.monotonic() - wall0
heard = sum(m.states for m in members) - sum(counts0)
print("load: 4 members x 28 states/s x 3.7 KB for %.1f s: %d sent, %d state events heard (of %d before coalescing)"
      % (wall, sent[0], heard, 3 * sent[0]))
print("host CPU: %.3f s, %.1f %% of one core" % (cpu, 100 * cpu / wall))
for m in members:
    m.close()
