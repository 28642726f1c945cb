// Warheads, fuses and the one damage path.
// Placeholder: the `afterfire` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'afterfire' });
