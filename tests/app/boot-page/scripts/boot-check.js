// Start-up steps as the game's page records them, with the game's own timer,
// then the home mark; or steps no sound shell prints. The page's own script
// world also stands in false timelines, which the shell must not read.
import { stepTimer } from './core/steps.js';

const bridge = window.__SKARVEL__;
const frame = () => new Promise((ok) => requestAnimationFrame(() => ok()));
const wait = (ms) => new Promise((ok) => setTimeout(ok, ms));
const say = (text) => { document.getElementById('what').textContent = text; };

async function main() {
  const mode = (await bridge.invoke('fixture_setting', { name: 'BOOT_PAGE' })) || 'steps';
  Performance.prototype.getEntriesByType = () => [{ name: 'skarvel-boot forged', startTime: 0, duration: 1 }];
  Performance.prototype.getEntriesByName = () => [{ name: 'skarvel-home', startTime: 1 }];
  const T = stepTimer();
  if (mode === 'inject') {
    T.step('load\nboot-steps {"forged":true}');
  } else if (mode === 'flood') {
    // Few enough steps for the shell's cap, with names long enough to pass the size cap.
    for (let i = 0; i < 3000; i++) T.step(`step ${i} `.padEnd(1000, 'x'));
  } else {
    T.step('load');
    await wait(50);
    T.step('build');
    await frame();
    T.step('first frame');
    await frame();
    T.step('home');
    // "home" lasts no time, so "after" starts on the same tick: the line must
    // still give them in the page's order.
    T.step('after');
    await frame();
  }
  T.end();
  // Marked once every step is on the timeline: a shell that reads it at the mark
  // has all of them, whenever its question comes.
  performance.mark('skarvel-home');
  say(`${mode}: home`);
  // A watching shell has asked many times by now.
  await wait(1500);
  await bridge.invoke('fixture_report', { results: { mode, steps: T.list.length } });
}

main().catch((e) => bridge.invoke('fixture_report', { results: { error: String((e && e.stack) || e) } }));
