// Motors: how a munition's speed, burn and freedom change each step. Each entry gets
// the munition, the step and the definition's motor record (never absent: the flight
// hands an empty record instead) and updates `sp`, `on` and `free`, and for the
// falling kinds the velocity and nose as well.
const G = 9.81;

const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

// The boost rule, timed from `t0` (launch, or the wake of a hanging mine).
function burn(m, dt, M, t, delay) {
  const b1 = num(M.burn, 0), b2 = num(M.burn2, 0), th2 = num(M.thrust2, 0);
  m.free = false;
  if (t > delay && t < delay + b1) { m.sp += num(M.thrust, 0) * dt; m.on = 1; }
  else if (th2 && t > delay && t < delay + b1 + b2) { m.sp += th2 * dt; m.on = 0.45; }
  else if (t > delay) { m.sp -= num(M.coast, 48) * dt; m.on = 0; }
  else m.on = 0;
  const lo = num(M.vmin, 0), hi = num(M.vmax, 900);
  if (m.sp < lo) m.sp = lo; else if (m.sp > hi) m.sp = hi;
}

// Free fall along the velocity; the nose follows the velocity once it moves.
function fall(m, dt, drag) {
  m.free = true;
  m.on = 0;
  const v = m.v;
  v.y -= G * dt;
  if (drag) v.multiplyScalar(Math.exp(-drag * dt));
  m.sp = v.length();
  if (m.sp > 5) m.f.copy(v).multiplyScalar(1 / m.sp);
}

function boost(m, dt, M) { burn(m, dt, M, m.t, num(M.delay, 0.1)); }

function late(m, dt, M) {
  const delay = num(M.delay, 0.1);
  if (m.t < delay) fall(m, dt, num(M.drag, 0.1));
  else burn(m, dt, M, m.t, delay);
}

function glide(m, dt, M) {
  if (m.t < num(M.delay, 0)) { fall(m, dt, num(M.drag, 0.02)); return; }
  m.free = false;
  m.on = 0;
  const k = m.sp / 200;
  m.sp += (-G * m.f.y - num(M.coast, 1) * k * k) * dt;
  const lo = num(M.vmin, 0), hi = num(M.vmax, 900);
  if (m.sp < lo) m.sp = lo; else if (m.sp > hi) m.sp = hi;
}

function cruise(m, dt, M) {
  const delay = num(M.delay, 0);
  if (m.t < delay) { fall(m, dt, num(M.drag, 0.05)); return; }
  m.free = false;
  const lit = m.t < delay + num(M.burn, 0);
  const want = lit ? num(M.speed, 250) * num(m.slow, 1) : 60;
  m.on = lit ? 0.8 : 0;
  m.sp += (want - m.sp) * (1 - Math.exp(-num(M.accel, 1) * dt)) - 5 * m.f.y * dt;
  const lo = lit ? num(M.vmin, 0) : 40, hi = num(M.vmax, 900);
  if (m.sp < lo) m.sp = lo; else if (m.sp > hi) m.sp = hi;
}

// A mine under its canopy sinks at about 1.6 m/s and sways; once awake it burns.
function hang(m, dt, M) {
  if (m.wake !== undefined) { burn(m, dt, M, m.t - m.wake, 0); return; }
  m.free = true;
  m.on = 0;
  const k = Math.exp(-2.1 * dt), v = m.v, n = m.n || 0;
  v.x *= k; v.z *= k;
  v.y = (v.y + 1.6) * k - 1.6 + Math.sin(m.t * 1.7 + n) * 0.9 * dt;
  m.sp = v.length();
  m.f.set(Math.sin(m.t * 1.3 + n) * 0.16, -1, Math.cos(m.t * 1.1) * 0.13).normalize();
}

export const MOTORS = Object.freeze({
  boost,
  sustain: boost,
  fall: (m, dt, M) => fall(m, dt, num(M.drag, 0)),
  late,
  glide,
  cruise,
  hang,
});

// The motor types that leave with the shooter's own velocity, pushed down off the rack.
export const DROPPED = Object.freeze(['fall', 'late', 'glide', 'cruise', 'hang']);
