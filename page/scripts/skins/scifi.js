// Schemes of the set "Sci-fi" drawn with the kit; none painted yet.
export default Object.freeze([]);
export const FONTS = [];
