// Firing range, only with the page's test flag. Placeholder: the `range` plug-in
// holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';
import { TEST } from '../core/state.js';

if (TEST) plug({ id: 'range' });
