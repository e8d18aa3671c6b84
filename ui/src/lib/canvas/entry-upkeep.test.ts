import { expect, test } from 'vitest';
import { createEntryUpkeep } from './entry-upkeep';

/* eslint-disable @typescript-eslint/no-explicit-any */

const task = (stepType?: string, type = 'bpmn:Task') => ({ type, businessObject: stepType === undefined ? {} : { stepType } });
const nextTimers = () => new Promise((resolve) => setTimeout(resolve, 0));

function setUp(
  onCanvas: any[],
  { root = { businessObject: { id: 'Process_1' } } as any, changes = true, paused = (): boolean => false } = {}
) {
  const calls: string[] = [];
  let scans = 0;
  const diagram = {
    rootElement: root,
    moddle: {} as any,
    modeling: {} as any,
    elementRegistry: { filter: (match: any) => (scans++, onCanvas.filter(match)) },
    lookups: { getByStepType: () => undefined, getByBpmnTypeAndEvent: () => undefined }
  };
  const upkeep = createEntryUpkeep({
    entries: {
      syncTaskTypeEntries: () => false,
      addTaskTypeEntry: (_diagram, stepType) => (calls.push(`add "${stepType}"`), changes),
      removeTaskTypeEntry: (_diagram, stepType) => (calls.push(`remove "${stepType}"`), changes)
    },
    diagram: () => (root.businessObject ? diagram : undefined),
    onChange: () => calls.push('dirty'),
    isPaused: paused
  });
  return { upkeep, calls, scans: () => scans };
}

test('nothing runs before the timer; then every change in order, dirty after each that changed something', async () => {
  const { upkeep, calls } = setUp([task('prompt')]);
  upkeep.added(task('prompt'));
  upkeep.removed(task('context'));
  expect(calls).toEqual([]);
  await nextTimers();
  expect(calls).toEqual(['add "prompt"', 'dirty', 'remove "context"', 'dirty']);
});

test('only plain tasks count, and an absent step type is the empty text', async () => {
  const { upkeep, calls } = setUp([]);
  upkeep.added(task(undefined, 'bpmn:UserTask'));
  upkeep.removed(task('x', 'bpmn:StartEvent'));
  upkeep.added(task());
  await nextTimers();
  expect(calls).toEqual(['add ""', 'dirty']);
});

test('a removal of a step type that a task still has, or that was just dropped, is skipped', async () => {
  const { upkeep, calls, scans } = setUp([task('prompt'), task()]);
  for (let i = 0; i < 1000; i++) upkeep.removed(task(i % 2 ? 'prompt' : 'context'));
  upkeep.removed(task());
  await nextTimers();
  expect(calls).toEqual(['remove "context"', 'dirty']);
  expect(scans()).toBe(1);
});

test('an addition between two removals of the same step type lets the second one run', async () => {
  const { upkeep, calls } = setUp([]);
  upkeep.removed(task('rule'));
  upkeep.added(task('rule'));
  upkeep.removed(task('rule'));
  await nextTimers();
  expect(calls).toEqual(['remove "rule"', 'dirty', 'add "rule"', 'dirty', 'remove "rule"', 'dirty']);
});

test('no change reported, no dirty; no root business object, nothing at all', async () => {
  const quiet = setUp([], { changes: false });
  quiet.upkeep.added(task('a'));
  await nextTimers();
  expect(quiet.calls).toEqual(['add "a"']);

  const rootless = setUp([], { root: {} as any });
  rootless.upkeep.added(task('a'));
  await nextTimers();
  expect(rootless.calls).toEqual([]);
});

test('cancel drops what is waiting', async () => {
  const { upkeep, calls } = setUp([]);
  upkeep.added(task('a'));
  upkeep.cancel();
  await nextTimers();
  expect(calls).toEqual([]);
});

test('while paused the work waits, and runs once resumed', async () => {
  let editing = true;
  const { upkeep, calls } = setUp([], { paused: () => editing });
  upkeep.added(task('prompt'));
  await nextTimers();
  expect(calls).toEqual([]);
  upkeep.resume();
  await nextTimers();
  expect(calls).toEqual([]);
  editing = false;
  upkeep.resume();
  await nextTimers();
  expect(calls).toEqual(['add "prompt"', 'dirty']);
  upkeep.resume();
  await nextTimers();
  expect(calls).toHaveLength(2);
});
