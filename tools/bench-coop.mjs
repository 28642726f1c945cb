// Cost of the squad game per frame in the headless world: microseconds per netTick of a
// lead with 9 computer jets and 24 munitions in flight (each one sent through the fake
// room), per onState of the lead's full presence on a guest, per follow of 13 remote
// planes; the presence's length; and the heap kept over 10,000 guest steps.
// Run: node --expose-gc tools/bench-coop.mjs
import { Vector3 } from 'three';
import { sky, S, coop, advance, settle, jet, entry, munition, W } from '../tests/page/net/fixtures/coop.js';
import { follow } from '../page/scripts/net/coop-motion.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };

// Runs fn n times in batches, letting the room's messages settle between batches; the
// time counts only the calls.
async function time(n, fn) {
  let ns = 0n;
  for (let done = 0; done < n;) {
    const k = Math.min(100, n - done);
    const t0 = process.hrtime.bigint();
    for (let i = 0; i < k; i++) fn(done + i);
    ns += process.hrtime.bigint() - t0;
    done += k;
    await settle();
  }
  return Number(ns) / 1e3 / n;
}

// The lead: 9 computer jets listed (12 fly), 24 munitions within the budget (30 fly).
const lead = await sky();
for (let i = 0; i < 12; i++) W.add({ foe: true, id: 100 + i, x: 1200 + 300 * i, z: 2000 + 40 * i });
const me = S.me;
const at = (d) => new Vector3(me.pos.x + d, me.pos.y + 10, me.pos.z - d);
for (let i = 0; i < 30; i++) S.msls.push(munition('m' + i, at(40 * i), i % 3 ? { id: 100 + i } : { id: lead.ids[0] }));
// Built every frame; the room sends at most every 36 ms, so most frames end there.
const build = () => { advance(1); coop.netTick(1 / 60); };
await time(2000, build);
const usBuild = await time(5000, build);
const tick = () => { advance(40); coop.netTick(1 / 60); };
await time(2000, tick);
const usTick = await time(5000, tick);
lead.me.p.calls.length = 0;
const r = lead.hub.rooms.get(lead.code.toLowerCase());
const text = r.latest.get(`${lead.me.id}/0`);
const o = JSON.parse(text);
console.log(`netTick, 9 foes listed, ${o.m.length} munitions: ${usBuild.toFixed(1)} µs built; ${usTick.toFixed(1)} µs when the room sends it too (through the fake bridge)`);
console.log(`presence: ${text.length} characters (goal: under 3,700)`);
S.msls.length = 0;

// A guest hearing that presence: 9 computer jets, the lead's jet, 24 munitions.
const guest = await sky({ lead: false, mates: 3 });
const full = { ...o, s: jet({ id: 'x', x: 900, z: 2100 }), f: o.f.map((e, i) => { const c = e.slice(); c[0] = 500 + i; return c; }) };
for (const peer of guest.ids.slice(1)) coop.onState(peer, { a: 1, n: 'Mate', ph: 'play', s: jet({ x: 1100, z: 1900 }) });
const hear = () => { advance(16); coop.onState(guest.lead, full); };
await time(2000, hear);
const usState = await time(5000, hear);
const remote = S.planes.filter((p) => p.remote);
while (remote.length < 13) {
  const p = W.add({ foe: true, id: 700 + remote.length });
  p.remote = true;
  coop.apply(p.id, entry({ id: p.id }), true, false, {});
  remote.push(p);
}
const dt = 1 / 60;
const followAll = () => { advance(16); for (let i = 0; i < 13; i++) follow(remote[i], dt); };
await time(2000, followAll);
const usFollow = await time(5000, followAll);
console.log(`onState of the lead's full presence: ${usState.toFixed(1)} µs`);
console.log(`follow of 13 remote planes: ${usFollow.toFixed(1)} µs`);
console.log(`together: ${((usTick + usState + usFollow) / 1000).toFixed(3)} ms with a send (goal: under 0.5 ms)`);

// The heap over 10,000 guest steps of the squad game's own work: the lead's presence
// heard, 13 remote planes followed, this page's own presence built and sent. (The world's
// step around it keeps its recorder and film journal, which grow by their own design.)
const step = () => { advance(16); coop.onState(guest.lead, full); for (let i = 0; i < 13; i++) follow(remote[i], dt); coop.netTick(dt); };
// What the fixture keeps for its tests (the bridge's call list, the other pages' logs) is
// no part of this page's heap.
const calls = () => {
  guest.me.p.calls.length = 0;
  for (const q of guest.others) { q.log.state.length = 0; q.log.event.length = 0; q.p.calls.length = 0; }
};
for (let i = 0; i < 100; i++) { await time(100, step); calls(); }
calls();
// Three windows in a row: a leak grows in each, a collector's leftovers do not.
const grown = [];
for (let w = 0; w < 3; w++) {
  const h0 = used();
  for (let i = 0; i < 100; i++) { await time(100, step); calls(); }
  grown.push(((used() - h0) / 1024).toFixed(1));
}
console.log(`heap growth over 10,000 steps: ${grown.join(', ')} KB in three windows (goal: none)`);
process.exit(0);
