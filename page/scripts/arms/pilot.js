// How computer pilots use what they carry. Stand-in until computer weapon use is
// built: they never fire.
export function gunnery(p, t, d, los, dt, sk) {}
export function stores(p, t, d, los) {}
export function pods(p, t, dt) {}
