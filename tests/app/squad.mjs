// Several link fixture apps on one virtual display with a relay on loopback,
// for the squad check and the link benchmark. Each app's page takes commands
// from a file of its own and prints `link {json}` lines; a Pilot here writes
// the one and reads the other. Importing this starts nothing.
import { execFileSync, spawn } from 'node:child_process';
import { appendFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { appEnv, launch, waitFor, within, x11 } from './harness.mjs';

// skarvel-relay on an ephemeral loopback port; answers { proc, name, stop }.
export async function startRelay(exe) {
  const proc = spawn(exe, ['--listen', '127.0.0.1:0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let text = '';
  proc.stdout.on('data', (d) => (text += d));
  proc.stderr.on('data', () => {});
  const exited = new Promise((r) => proc.on('exit', r));
  const name = await waitFor('the relay to listen', () => {
    if (proc.exitCode !== null) throw new Error('the relay ended before it listened');
    const m = /listening on (127\.0\.0\.1:\d+)/.exec(text);
    return m && m[1];
  }, 10000);
  return {
    proc,
    name,
    async stop() {
      if (proc.exitCode === null) proc.kill('SIGTERM');
      await within(exited, 5000);
    },
  };
}

export class Pilot {
  constructor(label, exe, display, relays, env = {}) {
    this.label = label;
    this.home = mkdtempSync(path.join(tmpdir(), `skarvel-link-${label}-`));
    this.inbox = path.join(this.home, 'inbox');
    writeFileSync(this.inbox, '');
    this.run = launch(exe, appEnv(display, this.home, {
      SKARVEL_FIXTURE_RELAYS: relays.join(','),
      SKARVEL_FIXTURE_INBOX: this.inbox,
      ...env,
    }));
    this.display = display;
    this.read = 0;
    this.sent = 0;
    this.done = new Map();
    this.status = null;
    this.pid = null;
  }

  // Takes the page's new lines from the app's output.
  poll() {
    const text = this.run.stdout;
    for (;;) {
      const end = text.indexOf('\n', this.read);
      if (end < 0) break;
      const line = text.slice(this.read, end);
      this.read = end + 1;
      if (!line.startsWith('link ')) continue;
      let m;
      try {
        m = JSON.parse(line.slice(5));
      } catch {
        continue;
      }
      if (m.k === 'status') this.status = m;
      else if (m.k === 'ready') {
        this.pid = m.pid;
        this.app = m.app;
      }
      else if (m.k === 'done') this.done.set(m.n, m);
    }
    if (this.run.code !== undefined) throw new Error(`${this.label}: the app ended (${this.run.code})\n${this.run.stderr}`);
  }

  ready(timeoutMs = 60000) {
    return waitFor(`${this.label}'s page`, () => (this.poll(), this.pid), timeoutMs);
  }

  // Sends one command; answers its { ok } or { error }.
  async ask(cmd, timeoutMs = 60000) {
    const n = ++this.sent;
    appendFileSync(this.inbox, JSON.stringify({ ...cmd, n }) + '\n');
    return waitFor(`${this.label}: ${cmd.do}`, () => (this.poll(), this.done.get(n)), timeoutMs);
  }

  async must(cmd, timeoutMs) {
    const r = await this.ask(cmd, timeoutMs);
    if (r.error !== undefined) throw new Error(`${this.label}: ${cmd.do} failed: ${r.error}`);
    return r.ok;
  }

  // The newest status, once what it says passes `test`.
  until(what, test, timeoutMs = 60000) {
    return waitFor(`${this.label}: ${what}`, () => {
      this.poll();
      return this.status && test(this.status) ? this.status : null;
    }, timeoutMs);
  }

  window() {
    return waitFor(`${this.label}'s window`, () => {
      try {
        return x11(this.display, 'xdotool', ['search', '--onlyvisible', '--pid', String(this.pid)]).trim().split('\n')[0] || null;
      } catch {
        return null;
      }
    }, 10000);
  }

  // CPU seconds of the app's web content process.
  pageCpu() {
    let best = null;
    for (const pid of descendants(this.pid)) {
      let stat;
      try {
        stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      } catch {
        continue;
      }
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      if (!/^WebKitWebProc/.test(name)) continue; // the name is cut to 15 characters
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      best = (best ?? 0) + (Number(f[11]) + Number(f[12])) / clockTicks();
    }
    return best;
  }

  async stop() {
    try {
      await this.run.stop();
    } finally {
      rmSync(this.home, { recursive: true, force: true });
    }
  }
}

let ticks = 0;
function clockTicks() {
  if (!ticks) ticks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' })) || 100;
  return ticks;
}

function descendants(root) {
  const kids = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(d));
    } catch {}
  }
  const out = [];
  const todo = [root];
  while (todo.length) {
    const p = todo.pop();
    for (const k of kids.get(p) || []) {
      out.push(k);
      todo.push(k);
    }
  }
  return out;
}

export function quantile(sorted, q) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))] : NaN;
}

