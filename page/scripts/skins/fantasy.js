// Schemes of the set "Fantasy" drawn with the kit; none painted yet.
export default Object.freeze([]);
export const FONTS = [];
