// Turntable and developer tools. Placeholder: the `turntable` plug-in holds its
// place (last) in the registration order and never answers.
import { plug } from '../core/plug.js';

export const VIEWS = {};
export const helpers = {};

export const turntable = plug({ id: 'turntable' });
