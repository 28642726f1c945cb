// Reports the view's size as the page sees it and, when the test asks, puts the
// window full screen and back through the app's own command.
const bridge = window.__SKARVEL__;
const size = () => [innerWidth, innerHeight];

// The view's size once it differs from `from`, or as it is when the deadline passes.
function sizeChange(from, timeoutMs = 10000) {
  return new Promise((resolve) => {
    const done = () => {
      const now = size();
      if (now[0] !== from[0] || now[1] !== from[1]) {
        removeEventListener('resize', done);
        clearTimeout(timer);
        resolve(now);
      }
    };
    const timer = setTimeout(() => {
      removeEventListener('resize', done);
      resolve(size());
    }, timeoutMs);
    addEventListener('resize', done);
    done();
  });
}

async function main() {
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  const results = { start: size() };
  if ((await bridge.invoke('fixture_setting', { name: 'FULL_SCREEN' })) === '1') {
    await bridge.invoke('full_screen', {});
    results.full = await sizeChange(results.start);
    await bridge.invoke('full_screen', {});
    results.back = await sizeChange(results.full);
  }
  await bridge.invoke('fixture_report', { results });
}

main().catch((e) => bridge.invoke('fixture_report', { results: { error: String((e && e.stack) || e) } }));
