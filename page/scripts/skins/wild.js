// Schemes of the sets "Steezy" and "Wild" drawn with the kit; none painted yet.
export default Object.freeze([]);
export const FONTS = [];
