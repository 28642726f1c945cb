// Runs before the game's modules: the page address gains the test flag, so the game
// starts with its console (window.G) and waits to be stepped, as the browser tests do.
if (!/[?&]test\b/.test(location.search)) history.replaceState(null, '', location.pathname + '?test');
