// The air around the player's jet: roughness, lift, shock waves.
// Placeholder: the `air` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'air' });
