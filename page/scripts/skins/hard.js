// Schemes of the set "Masculine" drawn with the kit; none painted yet.
export default Object.freeze([]);
export const FONTS = [];
