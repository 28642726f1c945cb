"""What the squad-tool process tests share: a process's JSON output lines, read on a
thread of their own and waited for by condition with a time limit."""
import json
import queue
import threading
import time


class Failure(Exception):
    pass


class JsonLines:
    """Mixed into a class that sets self.name and self.proc, then calls self.read_lines()."""

    timeout = 10  # seconds a wait allows unless told

    def read_lines(self):
        self.lines = queue.Queue()
        self.seen = []
        self.unmatched = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def expect(self, what, pred, timeout=None):
        timeout = self.timeout if timeout is None else timeout
        for i, e in enumerate(self.unmatched):
            if pred(e):
                del self.unmatched[i]
                return e
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"{self.name}: no {what} within {timeout} s; it printed {self.seen}")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise Failure(f"{self.name}: ended before {what}; it printed {self.seen}; "
                              f"stderr: {self.proc.stderr.read()}")
            try:
                e = json.loads(line)
            except ValueError:
                raise Failure(f"{self.name}: printed a line that is not JSON: {line!r}")
            self.seen.append(e)
            if pred(e):
                return e
            self.unmatched.append(e)
