// Runs before the game's modules: the page address gains the test flag, so the game
// starts with its console and is stepped by the check below, as the browser tests do.
if (!/[?&]test\b/.test(location.search)) history.replaceState(null, '', location.pathname + '?test');
