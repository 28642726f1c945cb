// Schemes of the set "Punk" drawn with the kit; none painted yet.
export default Object.freeze([]);
