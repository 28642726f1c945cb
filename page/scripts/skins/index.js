// Paint schemes: the list by set, lookups and the painters. Stand-in until the
// scheme files and the kit are built: every scheme is here by id, name and set
// with a swatch of its main colours, and the painters lay those colours in bands.
export const SETS = Object.freeze(['Military', 'Anime', 'Punk', 'Sci-fi', 'Fantasy', 'Feminine', 'Masculine',
  'Steezy', 'Wild']);

// Hard colour bands, as the lobby swatch shows them.
export function sw(...c) {
  const n = c.length;
  return 'linear-gradient(120deg,' + c.map((x, i) => `${x} ${(i * 100) / n}% ${((i + 1) * 100) / n}%`).join(',') + ')';
}

const r = (id, name, set, cols, more) => Object.freeze(Object.assign({ id, name, set, sw: sw(...cols), cols }, more));

export const SKINS = Object.freeze([
  r('grey', 'Air superiority', 'Military', ['#8a9199', '#6c737b', '#b3b9bf']),
  r('arctic', 'Arctic splinter', 'Military', ['#e9eef2', '#9aa7b1', '#5f6b75']),
  r('black', 'Black ops', 'Military', ['#1b1d20', '#2c2f33', '#44484d'], { rough: 0.62 }),
  r('desert', 'Desert', 'Military', ['#c9ae7e', '#a0825a', '#e0cda4']),
  r('woodland', 'Woodland', 'Military', ['#4d5a3a', '#2e3526', '#7a6a48']),
  r('digital', 'Digital grey', 'Military', ['#7d848b', '#5a6067', '#a6acb2']),
  r('dazzle', 'Dazzle', 'Military', ['#e8e8e8', '#1f2328', '#7f8891']),
  r('carrier', 'High-vis navy', 'Military', ['#d9dde0', '#f2c230', '#2a3b57'], { rough: 0.36, clean: true }),
  r('warbird', 'Warbird', 'Military', ['#5f6b4a', '#a9b3b8', '#c8352e'], { rough: 0.66 }),
  r('jungle', 'Jungle stripe', 'Military', ['#3f5230', '#24301c', '#8a7d4d']),
  r('nightops', 'Night camo', 'Military', ['#262c36', '#3b4452', '#151920'], { rough: 0.6 }),
  r('yuki', 'Snow spirit', 'Anime', ['#f4f7fb', '#8fd3ff', '#c6b6ff'], { rough: 0.34, clean: true }),
  r('blaze', 'Hot-blooded', 'Anime', ['#e83a2a', '#ffb01f', '#241a1a'], { rough: 0.35, clean: true }),
  r('manga', 'Manga ink', 'Anime', ['#f3f1ea', '#111111', '#d63a3a'], { rough: 0.55, clean: true }),
  r('magical', 'Starlight heroine', 'Anime', ['#ff8fd0', '#fff2a8', '#8d7bff'], { rough: 0.26, clean: true }),
  r('mecha', 'Mecha hero', 'Anime', ['#f2f2f2', '#2354c8', '#e33b2f'], { rough: 0.36, metal: 0.3, clean: true }),
  r('neko', 'Neko patrol', 'Anime', ['#ffe8c7', '#ff9f5a', '#3d2c2c'], { rough: 0.4, clean: true }),
  r('mahou', 'Midnight witch', 'Anime', ['#24143d', '#8c3bff', '#ffd36b'], { rough: 0.3, clean: true }),
  r('punk', 'Loud and pink', 'Punk', ['#ff3d9a', '#151515', '#f4f4f4'], { rough: 0.5 }),
  r('acid', 'Acid checker', 'Punk', ['#c6ff1a', '#141414', '#f2f2f2'], { rough: 0.4 }),
  r('skull', 'Skull and spikes', 'Punk', ['#1a1a1a', '#e8e2d0', '#8a8a8a'], { rough: 0.5 }),
  r('tartan', 'Safety-pin tartan', 'Punk', ['#b5222b', '#1b1b1b', '#e8c547'], { rough: 0.7 }),
  r('zine', 'Ransom note', 'Punk', ['#efe8d8', '#111111', '#e4402b'], { rough: 0.62 }),
  r('ska', 'Two-tone', 'Punk', ['#f5f5f5', '#101010', '#c81e2c'], { rough: 0.38, clean: true }),
  r('riot', 'Riot spray', 'Punk', ['#2b2b2b', '#ff4f1f', '#29d0ff'], { rough: 0.6 }),
  r('circuit', 'Neon circuit', 'Sci-fi', ['#0d1b22', '#19f0c8', '#0a6b7a'], { rough: 0.3, clean: true }),
  r('starship', 'Starship hull', 'Sci-fi', ['#c9ccd1', '#7a8089', '#ff9b3d'], { rough: 0.5 }),
  r('xeno', 'Xeno', 'Sci-fi', ['#1a2418', '#79ff4a', '#3e5c36'], { rough: 0.25, clean: true }),
  r('holo', 'Hologram foil', 'Sci-fi', ['#b9f3ff', '#f5b8ff', '#d9ffc4'], { rough: 0.12, metal: 0.55, clean: true }),
  r('nebula', 'Deep space', 'Sci-fi', ['#140c2e', '#5a2bbf', '#ff6fd8'], { rough: 0.28, clean: true }),
  r('cyber', 'Street runner', 'Sci-fi', ['#141418', '#ff2e88', '#27e1ff'], { rough: 0.3, metal: 0.5, clean: true }),
  r('reactor', 'Reactor core', 'Sci-fi', ['#2a2f33', '#57ff9a', '#f7e35b'], { rough: 0.42, metal: 0.7 }),
  r('dragon', 'Red dragon', 'Fantasy', ['#8c1313', '#e8b13a', '#2a0b0b'], { rough: 0.3, clean: true }),
  r('frost', 'Frost wyrm', 'Fantasy', ['#dff4ff', '#6fb8e8', '#2d5b86'], { rough: 0.16, clean: true }),
  r('runes', 'Runeblade', 'Fantasy', ['#3a3e44', '#5be0ff', '#8c939c'], { rough: 0.35, metal: 0.8 }),
  r('phoenix', 'Phoenix', 'Fantasy', ['#ff6a1f', '#ffd23a', '#a3161a'], { rough: 0.36, clean: true }),
  r('griffin', 'Griffin', 'Fantasy', ['#b08a54', '#f1e6cf', '#5a4027'], { rough: 0.5, clean: true }),
  r('grove', 'Enchanted grove', 'Fantasy', ['#1f4a2c', '#9af28a', '#6b4a2a'], { rough: 0.38, clean: true }),
  r('lich', 'Bone lord', 'Fantasy', ['#d9d2bf', '#2a2438', '#7ef0c0'], { rough: 0.55 }),
  r('sakura', 'Cherry blossom', 'Feminine', ['#ffe4ee', '#ff9fc2', '#6b3a4a'], { rough: 0.3, clean: true }),
  r('rosegold', 'Rose gold', 'Feminine', ['#e8b4a0', '#f6d8cc', '#b07a68'], { rough: 0.2, metal: 0.95, clean: true }),
  r('lace', 'Black lace', 'Feminine', ['#141214', '#3a3236', '#e9dfe4'], { rough: 0.35, clean: true }),
  r('pearl', 'Pearl butterfly', 'Feminine', ['#f5f1ec', '#cfe6ff', '#ffd9ec'], { rough: 0.2, metal: 0.25, clean: true }),
  r('pinkcat', 'Pink leopard', 'Feminine', ['#ffb3d1', '#3a1f2a', '#ff6fa8'], { rough: 0.36, clean: true }),
  r('lavender', 'Lavender field', 'Feminine', ['#b9a3e3', '#e8e0f7', '#6b5b9a'], { rough: 0.44, clean: true }),
  r('ribbon', 'Bows and hearts', 'Feminine', ['#fff0f5', '#ff5c8a', '#ffc2d4'], { rough: 0.3, clean: true }),
  r('muscle', 'Muscle stripes', 'Masculine', ['#1d3f8f', '#f2f2f2', '#0f1a33'], { rough: 0.16, clean: true }),
  r('carbon', 'Carbon and red', 'Masculine', ['#1c1c1e', '#d5202a', '#3a3a3e'], { rough: 0.24, metal: 0.4, clean: true }),
  r('leather', 'Leather and brass', 'Masculine', ['#5a3a24', '#c9a24a', '#2a1a10'], { rough: 0.6 }),
  r('gunmetal', 'Brushed gunmetal', 'Masculine', ['#4a5057', '#7c838b', '#2c3034'], { rough: 0.3, metal: 0.95, clean: true }),
  r('plaid', 'Buffalo plaid', 'Masculine', ['#b3202a', '#151515', '#6e1218'], { rough: 0.75 }),
  r('bronze', 'Spartan bronze', 'Masculine', ['#a8753a', '#6a431d', '#d9a85e'], { rough: 0.34, metal: 0.9 }),
  r('sunset', 'Sunset fade', 'Steezy', ['#ff7a3d', '#ff3d7f', '#6a3dff'], { rough: 0.3 }),
  r('chrome', 'Liquid chrome', 'Steezy', ['#e6e9ec', '#9aa2aa', '#5c636a'], { rough: 0.13, metal: 1, clean: true }),
  r('gold', 'Gold and ink', 'Steezy', ['#d9a932', '#121212', '#f5d77a'], { rough: 0.22, metal: 0.75 }),
  r('retro', 'Retro wave', 'Steezy', ['#2a1458', '#ff3dc8', '#3de3ff'], { rough: 0.32 }),
  r('tiedye', 'Tie-dye', 'Steezy', ['#ff4f8b', '#ffd23f', '#3fb8ff'], { rough: 0.5, clean: true }),
  r('oilslick', 'Oil slick', 'Steezy', ['#1a1d2b', '#6a3dff', '#1fd6b0'], { rough: 0.1, metal: 1, clean: true }),
  r('vapor', 'Vapour grid', 'Steezy', ['#1b0f33', '#ff71ce', '#01cdfe'], { rough: 0.24, clean: true }),
  r('candy', 'Candy flake', 'Steezy', ['#c4132a', '#ff6a7f', '#7a0a18'], { rough: 0.14, metal: 0.8, clean: true }),
  r('flame', 'Hot rod flames', 'Wild', ['#141414', '#ff5a14', '#ffd21f'], { rough: 0.2 }),
  r('shark', 'Shark', 'Wild', ['#7d8a96', '#f2f2f2', '#c81e2c'], { rough: 0.38 }),
  r('tiger', 'Tiger', 'Wild', ['#f08a1c', '#141414', '#f5e6c8'], { rough: 0.4 }),
  r('zebra', 'Zebra', 'Wild', ['#f4f4f4', '#121212', '#8a8a8a'], { rough: 0.42, clean: true }),
  r('hornet', 'Hornet', 'Wild', ['#f5c91f', '#151515', '#8a6a10'], { rough: 0.3, clean: true }),
  r('orca', 'Orca', 'Wild', ['#111417', '#f4f4f4', '#3a4048'], { rough: 0.18, clean: true }),
  r('koi', 'Koi pond', 'Wild', ['#f4f1ea', '#ff6a1f', '#1b1b1b'], { rough: 0.24, clean: true }),
  r('macaw', 'Macaw', 'Wild', ['#e0202a', '#1f6fe0', '#f5c91f'], { rough: 0.4, clean: true }),
]);

const index = new Map(SKINS.map((s) => [s.id, s]));

// A scheme by id; unknown ids fly the first one.
export function byId(id) { return index.get(id) || SKINS[0]; }

// Park–Miller minimal standard generator, state kept exact in a double.
export function dice(n) {
  let s = Math.abs(Math.floor(Number(n) || 0)) % 2147483647 || 1;
  return () => {
    s = (s * 16807) % 2147483647;
    return s / 2147483647;
  };
}

function bands(ctx, W, H, cols, side) {
  const n = cols.length;
  for (let i = 0; i < n; i++) {
    ctx.fillStyle = cols[i];
    if (side) ctx.fillRect(0, (i * H) / n, W, H / n + 1);
    else ctx.fillRect((i * W) / n, 0, W / n + 1, H);
  }
}

export function paintSkin(ctx, W, H, side, scheme) {
  bands(ctx, W, H, (scheme && scheme.cols) || SKINS[0].cols, side);
}

export function paintGlow(ctx, W, H) {
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, W, H);
}

// The jet from above, nose to the right, in the scheme's colours.
export function thumb(canvas, scheme) {
  const ctx = canvas && canvas.getContext ? canvas.getContext('2d') : null;
  if (!ctx) return;
  const W = canvas.width, H = canvas.height, c = (scheme && scheme.cols) || SKINS[0].cols;
  ctx.clearRect(0, 0, W, H);
  ctx.save();
  ctx.translate(W / 2, H / 2);
  const k = Math.min(W / 22, H / 14);
  ctx.scale(k, k);
  const g = ctx.createLinearGradient(-9, -6, 9, 6);
  g.addColorStop(0, c[0]); g.addColorStop(0.55, c[1]); g.addColorStop(1, c[2]);
  ctx.fillStyle = g;
  ctx.strokeStyle = 'rgba(0,0,0,.55)';
  ctx.lineWidth = 0.12;
  ctx.beginPath();
  ctx.moveTo(9.5, 0); ctx.lineTo(4, -0.9); ctx.lineTo(0.5, -1.1); ctx.lineTo(-2.2, -6.2); ctx.lineTo(-4.2, -6.2);
  ctx.lineTo(-4.6, -1.3); ctx.lineTo(-7.2, -1.4); ctx.lineTo(-8.6, -3.6); ctx.lineTo(-9.6, -3.6); ctx.lineTo(-9.2, -0.6);
  ctx.lineTo(-9.2, 0.6); ctx.lineTo(-9.6, 3.6); ctx.lineTo(-8.6, 3.6); ctx.lineTo(-7.2, 1.4); ctx.lineTo(-4.6, 1.3);
  ctx.lineTo(-4.2, 6.2); ctx.lineTo(-2.2, 6.2); ctx.lineTo(0.5, 1.1); ctx.lineTo(4, 0.9);
  ctx.closePath();
  ctx.fill();
  ctx.stroke();
  ctx.fillStyle = 'rgba(30,40,50,.85)';
  ctx.beginPath();
  ctx.ellipse(4.6, 0, 1.5, 0.42, 0, 0, Math.PI * 2);
  ctx.fill();
  ctx.restore();
}
