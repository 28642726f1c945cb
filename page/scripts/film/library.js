// The film library. Stand-in until it is built: it holds no films.
export async function keep() { return null; }
export async function list() { return []; }
export async function drop() {}
export async function load() { return null; }
export async function change() {}
export async function rows() { return 0; }
export function still() { return ''; }
