// Texts cached by value, so a frame that shows the same numbers makes no new strings.

// A text made from one value, made again only when the value changes.
export function memo(make) {
  let seen = false, k, s = '';
  return (v) => {
    if (!seen || v !== k) { seen = true; k = v; s = make(v); }
    return s;
  };
}
// The same from two values.
export function memo2(make) {
  let seen = false, a, b, s = '';
  return (x, y) => {
    if (!seen || x !== a || y !== b) { seen = true; a = x; b = y; s = make(x, y); }
    return s;
  };
}
