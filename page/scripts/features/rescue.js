// Rescue after being shot down.
// Placeholder: the `rescue` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'rescue' });
