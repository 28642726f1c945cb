// Wingman orders.
// Placeholder: the `orders` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'orders' });
