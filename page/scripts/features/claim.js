// Claims: an enemy called as the player's own.
// Placeholder: the `claim` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'claim' });
