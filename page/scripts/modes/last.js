// Last Seat mode.
// Placeholder: the `last` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'last' });
