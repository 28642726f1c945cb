// Sky feature: time of day, weather, lightning and snow.
// Placeholder: the `sky` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'sky' });
