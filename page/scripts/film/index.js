// Film maker: films, the library's plug-in and the video export.
// Placeholder: the `film` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'film' });

// The films tab was opened: nothing to list until the library is built.
export function openFilms() {}
