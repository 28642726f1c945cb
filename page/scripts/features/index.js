// The plug-ins, imported in their registration order. The order is the order of every
// hook, event handler and answer (the registry also places each id at its fixed rank).
// The plain subscriptions stand where they fall: the lights' flash with the lights
// feature, the bays opening with the aircraft registry.
import './avalanche.js';
import './lights.js';
import '../aircraft/moves.js';
import '../aircraft/index.js';
import '../arms/warhead.js';
import '../sim/air.js';
import './sky.js';
import '../modes/take.js';
import '../modes/last.js';
import '../modes/versus.js';
import '../modes/index.js';
import '../film/journal.js';
import '../film/index.js';
import '../arms/range.js';
import '../arms/index.js';
import './claim.js';
import './orders.js';
import './chatter.js';
import './rival.js';
import './rescue.js';
import './wingmen.js';
import '../aircraft/testing.js';
