// A film's video: its file name, the messages the films tab shows about it, and the
// one video waiting to be saved, handed to the host's downloads (the desktop bridge
// in the app) or, on a page without a host, to the browser as a download link.
// Nothing here touches the page until it is called.
import * as lib from './library.js';

export const TEXT = Object.freeze({
  cant: "This view can't save videos. Open the game in Chrome or Safari, signed in to Claude.",
  saved: 'Saved.',
  declined: 'Not saved. It stays ready here until you close the game.',
  failed: 'That did not save. Try once more.',
});

// The desktop shell keeps 90 characters of a name: the title is cut so that the
// extension always survives.
const MOST = 90;
const PRODUCT = 'Skarvel';
const MB = 1024 * 1024;
const LINK_LIFE = 10000;  // ms the download link's address lives after its click

const el = (id) => {
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
};

// "Skarvel {title}.{mp4|webm}": only letters, digits, underscores and blanks of the title.
export function fileName(title, type) {
  const ext = typeof type === 'string' && type.includes('mp4') ? 'mp4' : 'webm';
  const room = MOST - PRODUCT.length - 2 - ext.length;
  const clean = (typeof title === 'string' ? title : '').replace(/[^A-Za-z0-9_ ]/g, '').slice(0, room).trim();
  return (clean ? PRODUCT + ' ' + clean : PRODUCT) + '.' + ext;
}

// The full title between double quotes, and the size in whole megabytes (at least 1).
export function readyText(title, bytes) {
  const mb = Math.max(1, Math.round((Number.isFinite(bytes) ? bytes : 0) / MB));
  return '"' + (typeof title === 'string' ? title : '') + '" is ready, ' + mb + ' MB.';
}

// The type the capture would record, or '' when this view supports none.
export function videoType() {
  try {
    const C = lib.Camera_;
    const t = C ? C.type : '';
    return typeof t === 'string' ? t : '';
  } catch {
    return '';
  }
}

// The host's downloads interface, asked for once; null without a host.
let host = null;
export function downloads() {
  if (host) return host;
  const c = globalThis.window ? globalThis.window.claude : globalThis.claude;
  if (!c || typeof c.use !== 'function') return Promise.resolve(null);
  host = Promise.resolve().then(() => c.use('downloads')).then((d) => (d && typeof d.save === 'function' ? d : null), () => null);
  return host;
}

// For tests and a host that changes: ask again next time.
export function forgetHost() { host = null; }

// A download link of the blob under `name`, clicked; its address revoked after.
export function link(name, blob) {
  const d = globalThis.document, U = globalThis.URL;
  if (!d || !U || typeof U.createObjectURL !== 'function') throw new Error('no way to download here');
  const url = U.createObjectURL(blob);
  try {
    const a = d.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    (d.body || d.documentElement).appendChild(a);
    a.click();
    a.remove();
  } finally {
    setTimeout(() => U.revokeObjectURL(url), LINK_LIFE);
  }
}

// The video waiting to be saved, and whether a save is under way.
export const out = { ready: null, busy: false };

export function say(text) {
  const m = el('fmsg');
  if (m) m.textContent = text;
}

// A finished video waits: its message, and the save button shown and focused.
export function ready(title, blob, type) {
  const t = typeof title === 'string' ? title : '';
  out.ready = { name: fileName(t, type || (blob && blob.type)), data: blob, title: t };
  say(readyText(t, blob && blob.size));
  const b = el('fsave');
  if (b) {
    b.hidden = false;
    try { b.focus(); } catch { /* not focusable now */ }
  }
  return out.ready;
}

// Saves the waiting video once; a click while a save is under way does nothing.
export async function save() {
  const r = out.ready;
  if (!r || out.busy) return false;
  out.busy = true;
  try {
    const d = await downloads();
    if (d) await d.save({ filename: r.name, data: r.data });
    else link(r.name, r.data);
    if (out.ready === r) out.ready = null;
    say(TEXT.saved);
    const b = el('fsave');
    if (b) b.hidden = true;
    return true;
  } catch (err) {
    say(err && err.code === 'declined' ? TEXT.declined : TEXT.failed);
    return false;
  } finally {
    out.busy = false;
  }
}
