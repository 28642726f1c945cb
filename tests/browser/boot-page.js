// What the start-up and menu tests add to the harness: a record of the splash as
// it changes, and the sculpted models served as one-triangle stand-ins while the
// generated files are not in page/data/models yet.
import fs from 'node:fs';
import path from 'node:path';
import { ROOT } from './harness.js';

const MODELS = ['pilot', 'heli'];
// A 4 x 4 grey image and one triangle: enough for the loader's checks.
const GREY_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAAAAACMmsGiAAAAEElEQVQI12NsYGBgYGJAIQAJ5ACImX8gxQAAAABJRU5ErkJggg==';
const TRIANGLE = { count: 3, scale: 1, pos: 'AAAAAAAA/38AAAAAAAD/fwAA', nor: 'AAB/AAB/AAB/', uv: 'AAAAAP//AAAAAP//',
  idx: 'AAABAAIA', groups: { body: [0, 3] } };

export const realModels = () => MODELS.every((m) => fs.existsSync(path.join(ROOT, 'page/data/models', m + '.json')));

export async function stubModels(h) {
  if (realModels()) return false;
  await h.page.route(/\/data\/models\/[a-z]+(_[cnr])?\.(json|jpg)$/, (route) => {
    const json = route.request().url().endsWith('.json');
    return route.fulfill(json
      ? { status: 200, contentType: 'application/json', body: JSON.stringify(TRIANGLE) }
      : { status: 200, contentType: 'image/png', body: Buffer.from(GREY_PNG, 'base64') });
  });
  return true;
}

// window.__splash: the caption, percentage and bar width each time one changes.
export function splashLog(h) {
  return h.page.addInitScript(() => {
    window.__splash = [];
    const seen = () => {
      const lt = document.getElementById('lt'), lp = document.getElementById('lp'), bar = document.getElementById('bar');
      if (!lt || !lp || !bar) return;
      const e = { lt: lt.textContent, lp: lp.textContent, bar: bar.style.width || '0%' };
      const last = window.__splash[window.__splash.length - 1];
      if (!last || last.lt !== e.lt || last.lp !== e.lp || last.bar !== e.bar) window.__splash.push(e);
    };
    new MutationObserver(seen).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  });
}
