// Schemes of the set "Feminine" drawn with the kit; none painted yet.
export default Object.freeze([]);
export const FONTS = [];
