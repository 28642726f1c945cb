#!/usr/bin/env node
// Voice packs: every radio phrase the page's modules say, spoken by espeak-ng with one
// voice per speaker, trimmed and levelled by sox, and encoded by lame into one mono
// 16 kHz MP3 per pack beside its cue index.
//
//   node tools/voices/make.mjs OUT            write OUT/<pack>.json and OUT/<pack>.mp3
//   node tools/voices/make.mjs --check DIR    regenerate and compare with DIR byte for byte
//   node tools/voices/make.mjs --check DIR --packs a,b   only those packs
//   node tools/voices/make.mjs --list         every key, then counts by pack and speaker
//
// The recordings stay dry: the page's receiver adds band-pass, clipping, compression
// and hiss, so noise baked in here would double it and fool the onset search.
import fs from 'node:fs/promises';
import path from 'node:path';
import os from 'node:os';
import { spawn } from 'node:child_process';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { norm, PACKS } from '../../page/scripts/audio/radio.js';
import { VOICES, PLAIN, SR, LEAD, GAP, ONSET } from './voices.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(here, '../..');
const SCRIPTS = path.join(ROOT, 'page/scripts');

// ---- Collecting the lines ----

async function walk(dir, out = []) {
  for (const e of await fs.readdir(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) await walk(p, out);
    else if (e.name.endsWith('.js')) out.push(p);
  }
  return out;
}

const asList = (v) => (Array.isArray(v) ? v : []);

// One record per key: { key, voice, text, pack, take } with take 0 or 1 (the "#1" copy).
export async function collect() {
  const files = (await walk(SCRIPTS)).sort();
  const sources = [];
  for (const f of files) {
    const src = await fs.readFile(f, 'utf8');
    if (!/export const (LINES|SAY)\b/.test(src)) continue;
    const m = await import(pathToFileURL(f).href);
    for (const name of ['LINES', 'SAY']) for (const e of asList(m[name])) sources.push({ ...e, from: path.relative(ROOT, f) });
  }
  // The weapons' own words: the player says them under a repeat key.
  const { ARMS } = await import(pathToFileURL(path.join(SCRIPTS, 'arms/index.js')).href);
  for (const a of ARMS) {
    if (!a || !a.say) continue;
    const words = [...asList(a.say.lock), ...asList(a.say.none)];
    if (words.length) sources.push({ voice: 'Skarvel One', pack: 'core', twice: true, words, from: 'arms:' + a.id });
  }
  const byKey = new Map();
  for (const s of sources) {
    if (typeof s.voice !== 'string' || !PACKS.includes(s.pack)) throw new Error(`${s.from}: a line needs a speaker and one of the packs`);
    for (const call of asList(s.words)) {
      for (const phrase of String(call).split('|')) {
        const text = phrase.trim();
        if (!text) continue;
        const key = norm(s.voice, text);
        if (key.endsWith(':')) continue;
        const old = byKey.get(key);
        const rec = { key, voice: s.voice, text: old ? old.text : text, pack: s.pack, twice: !!s.twice || !!(old && old.twice) };
        // A phrase two packs share is recorded once, in the earlier pack.
        if (old && PACKS.indexOf(old.pack) < PACKS.indexOf(s.pack)) rec.pack = old.pack;
        byKey.set(key, rec);
      }
    }
  }
  const out = [];
  for (const r of [...byKey.values()].sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0))) {
    out.push({ ...r, id: r.key, take: 0 });
    if (r.twice) out.push({ ...r, id: r.key + '#1', take: 1 });
  }
  return out;
}

// ---- Speaking ----

function run(cmd, args, input) {
  return new Promise((ok, fail) => {
    const p = spawn(cmd, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [], err = [];
    p.stdout.on('data', (d) => out.push(d));
    p.stderr.on('data', (d) => err.push(d));
    p.on('error', fail);
    p.on('close', (code) => (code === 0 ? ok(Buffer.concat(out)) : fail(new Error(`${cmd} ${code}: ${Buffer.concat(err)}`))));
    p.stdin.end(input);
  });
}

// One phrase as 16-bit samples at 16 kHz: spoken, trimmed at both ends, levelled.
async function speak(r) {
  const v = VOICES[r.voice] || PLAIN;
  // The second take is the same speaker a little higher and quicker, as said again.
  const pitch = v.pitch + (r.take ? 6 : 0), speed = v.speed + (r.take ? 8 : 0);
  const wav = await run('espeak-ng', ['-v', v.voice, '-p', String(pitch), '-s', String(speed), '--stdout'], r.text);
  const raw = await run('sox', ['-R', '-t', 'wav', '-', '-t', 'raw', '-r', String(SR), '-c', '1', '-b', '16', '-e', 'signed',
    '-L', '-', 'silence', '1', '0.01', '0.5%', 'reverse', 'silence', '1', '0.01', '0.5%', 'reverse', 'gain', '-n', '-1.5'], wav);
  return new Int16Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length - (raw.length % 2)));
}

async function pool(items, n, fn) {
  const out = new Array(items.length);
  let next = 0;
  await Promise.all(Array.from({ length: n }, async () => {
    while (next < items.length) { const i = next++; out[i] = await fn(items[i], i); }
  }));
  return out;
}

const round = (x) => Math.round(x * 10000) / 10000;

// A pack's recording and index from its records (in key order).
export async function build(recs) {
  const said = await pool(recs, Math.max(2, os.cpus().length), speak);
  const gap = Math.round(GAP * SR), lead = Math.round(LEAD * SR);
  const total = lead + said.reduce((n, s) => n + s.length + gap, 0) + gap;
  const pcm = new Int16Array(total);
  const index = [];
  let at = lead;
  recs.forEach((r, i) => {
    pcm.set(said[i], at);
    index.push({ id: r.id, start: round(at / SR), len: round(said[i].length / SR) });
    at += said[i].length + gap;
  });
  let first = -1;
  const loud = Math.ceil(ONSET * 32768);
  for (let i = 0; i < pcm.length; i++) if (pcm[i] >= loud || pcm[i] <= -loud) { first = i; break; }
  index.unshift({ id: '_onset', start: first < 0 ? 0 : round(first / SR), len: 0 });
  const mp3 = await run('lame', ['-r', '-s', String(SR / 1000), '--bitwidth', '16', '--signed', '--little-endian', '-m', 'm',
    '--resample', String(SR / 1000), '-b', '24', '--cbr', '--quiet', '-', '-'], Buffer.from(pcm.buffer));
  return { json: JSON.stringify(index, null, 0).replace(/\},\{/g, '},\n{') + '\n', mp3 };
}

async function makeAll(dir, packs) {
  const recs = await collect();
  await fs.mkdir(dir, { recursive: true });
  const t0 = Date.now();
  for (const pack of packs) {
    const { json, mp3 } = await build(recs.filter((r) => r.pack === pack));
    await fs.writeFile(path.join(dir, pack + '.json'), json);
    await fs.writeFile(path.join(dir, pack + '.mp3'), mp3);
  }
  return (Date.now() - t0) / 1000;
}

async function list() {
  const recs = await collect();
  const byPack = {}, bySpeaker = {};
  for (const r of recs) {
    console.log(r.pack.padEnd(9), r.id);
    const p = byPack[r.pack] || (byPack[r.pack] = { phrases: 0, takes: 0, speakers: {} });
    if (r.take) p.takes++; else { p.phrases++; p.speakers[r.voice] = (p.speakers[r.voice] || 0) + 1; }
    if (!r.take) bySpeaker[r.voice] = (bySpeaker[r.voice] || 0) + 1;
  }
  console.log('\npack      phrases  second takes  speakers');
  for (const pack of PACKS) {
    const p = byPack[pack] || { phrases: 0, takes: 0, speakers: {} };
    const sp = Object.entries(p.speakers).sort((a, b) => b[1] - a[1]).map(([k, n]) => `${k} ${n}`).join(', ');
    console.log(pack.padEnd(9), String(p.phrases).padStart(7), String(p.takes).padStart(13), ' ', sp);
  }
  console.log('\nspeakers:', Object.entries(bySpeaker).map(([k, n]) => `${k} ${n}`).join(', '));
  const unknown = Object.keys(bySpeaker).filter((k) => !VOICES[k]);
  if (unknown.length) console.log('speakers with the plain voice:', unknown.join(', '));
}

async function check(dir, packs) {
  const tmp = await fs.mkdtemp(path.join(os.tmpdir(), 'voices-'));
  try {
    const s = await makeAll(tmp, packs);
    const bad = [];
    for (const pack of packs) {
      for (const ext of ['.json', '.mp3']) {
        const [a, b] = await Promise.all([fs.readFile(path.join(tmp, pack + ext)), fs.readFile(path.join(dir, pack + ext)).catch(() => null)]);
        if (!b || !a.equals(b)) bad.push(pack + ext);
      }
    }
    if (bad.length) {
      console.error(`voice packs differ from a fresh build: ${bad.join(', ')} (run node tools/voices/make.mjs ${path.relative(process.cwd(), dir) || '.'})`);
      return 1;
    }
    console.log(`voice packs match a fresh build (${packs.join(', ')}; ${s.toFixed(1)} s)`);
    return 0;
  } finally {
    await fs.rm(tmp, { recursive: true, force: true });
  }
}

async function main(argv) {
  const packsAt = argv.indexOf('--packs');
  const packs = packsAt >= 0 ? argv[packsAt + 1].split(',').filter((p) => PACKS.includes(p)) : PACKS;
  if (argv.includes('--list')) return list();
  const c = argv.indexOf('--check');
  if (c >= 0) { process.exitCode = await check(path.resolve(argv[c + 1] || 'page/data/voice'), packs); return; }
  const out = argv.find((a, i) => !a.startsWith('--') && argv[i - 1] !== '--packs');
  if (!out) { console.error('usage: make.mjs OUT | --check DIR [--packs a,b] | --list'); process.exitCode = 2; return; }
  const s = await makeAll(path.resolve(out), packs);
  console.log(`voice packs written to ${out} in ${s.toFixed(1)} s`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((err) => { console.error(err); process.exitCode = 1; });
}
