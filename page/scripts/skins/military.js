// Schemes of the set "Military" drawn with the kit; none painted yet.
export default Object.freeze([]);
