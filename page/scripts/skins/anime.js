// Schemes of the set "Anime" drawn with the kit; none painted yet.
export default Object.freeze([]);
