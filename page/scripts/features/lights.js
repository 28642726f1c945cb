// Lights feature: up to four moving lights on snow, cloud, smoke and metal.
// Placeholder: the `lights` plug-in holds its place in the registration order and has no hooks yet.
import { plug } from '../core/plug.js';

plug({ id: 'lights' });
