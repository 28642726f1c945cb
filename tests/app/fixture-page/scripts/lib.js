// Imported through the import map, to show bare names resolve on the app origin.
export const answer = 42;
