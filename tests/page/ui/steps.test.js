// The start-up step timer: each step runs from its own start to the next one's, and
// the timeline gets a mark and a measure per step for the benchmark to read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { stepTimer, STEP_PREFIX } from '../../../page/scripts/core/steps.js';

// A timeline with a clock the test moves.
function timeline() {
  const t = { now: 0, marks: [], measures: [] };
  t.perf = {
    now: () => t.now,
    mark: (name, o) => t.marks.push([name, o.startTime]),
    measure: (name, o) => t.measures.push([name, o.start, o.end]),
  };
  return t;
}

test('each step lasts until the next begins; end closes the last', () => {
  const t = timeline();
  const T = stepTimer(t.perf);
  t.now = 10; T.step('renderer');
  t.now = 25; T.step('mountains');
  t.now = 95; T.step('systems');
  assert.deepEqual(T.list.map((s) => [s.name, s.at, s.ms]), [['renderer', 10, 15], ['mountains', 25, 70], ['systems', 95, 0]],
    'the open step has no length yet');
  t.now = 400; T.end();
  t.now = 500; T.end();
  assert.equal(T.list[2].ms, 305, 'a second end changes nothing');
  assert.deepEqual(t.marks, [[STEP_PREFIX + 'renderer', 10], [STEP_PREFIX + 'mountains', 25], [STEP_PREFIX + 'systems', 95]]);
  assert.deepEqual(t.measures, [[STEP_PREFIX + 'renderer', 10, 25], [STEP_PREFIX + 'mountains', 25, 95],
    [STEP_PREFIX + 'systems', 95, 400]]);
});

test('a timeline that refuses marks still leaves the figures in the list', () => {
  const t = timeline();
  t.perf.mark = () => { throw new TypeError('no options here'); };
  t.perf.measure = () => { throw new TypeError('no options here'); };
  const T = stepTimer(t.perf);
  t.now = 1; T.step('a');
  t.now = 4; T.end();
  assert.deepEqual(T.list.map((s) => [s.name, s.ms]), [['a', 3]]);
});
