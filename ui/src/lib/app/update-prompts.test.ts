import { afterEach, expect, test, vi } from 'vitest';
import { FakeFailure, installFakeShell } from '$lib/shell/fake-shell';
import { registerPendingEdit } from './pending-edits';
import { askToRelaunch, checkForUpdatesFromMenu, showUpdateCheckError } from './update-prompts';

afterEach(() => vi.unstubAllGlobals());

function shellAnswering({ relaunch = true, check, install }: { relaunch?: boolean; check?: () => unknown; install?: () => unknown }) {
  const shell = installFakeShell({
    'plugin:dialog|ask': () => relaunch,
    'plugin:dialog|message': () => null,
    check_for_updates: check ?? (() => null),
    install_update: install ?? (() => null)
  });
  vi.stubGlobal('fetch', shell.fetch);
  return () => shell.calls.map(({ command, args }) => [command, args]);
}

const RELAUNCH_QUESTION = [
  'plugin:dialog|ask',
  {
    message: 'QEL Studio 0.6.0 has been downloaded and is ready to install.\n\nRelaunch now to apply the update?',
    title: 'Update Ready',
    kind: 'info',
    yesButtonLabel: 'Relaunch',
    noButtonLabel: 'Later'
  }
];

test('Relaunch hands the update to the installer', async () => {
  const calls = shellAnswering({ relaunch: true });
  await askToRelaunch('0.6.0');
  expect(calls()).toEqual([RELAUNCH_QUESTION, ['install_update', {}]]);
});

test.each([
  [true, ['ask', 'typed text written', 'install_update']],
  [false, ['ask']]
])('Relaunch (%s) completes what is being typed before the installer takes over', async (relaunch, order) => {
  const steps: string[] = [];
  const calls = shellAnswering({ relaunch, install: () => void steps.push('install_update') });
  const stop = registerPendingEdit(() => void steps.push('typed text written'));
  try {
    await askToRelaunch('0.6.0');
  } finally {
    stop();
  }
  expect([calls()[0][0] === 'plugin:dialog|ask' ? 'ask' : '?', ...steps]).toEqual(order);
});

test('Later leaves the update alone', async () => {
  const calls = shellAnswering({ relaunch: false });
  await askToRelaunch('0.6.0');
  expect(calls()).toEqual([RELAUNCH_QUESTION]);
});

test('a failed install shows its error', async () => {
  const calls = shellAnswering({
    install: () => {
      throw new FakeFailure('No downloaded update is pending. Try checking for updates again.');
    }
  });
  await askToRelaunch('0.6.0');
  expect(calls().at(-1)).toEqual([
    'plugin:dialog|message',
    {
      message: 'Failed to install update:\n\nNo downloaded update is pending. Try checking for updates again.',
      title: 'Update Error',
      kind: 'error'
    }
  ]);
});

test.each([
  ['finds a version', () => '0.6.0', [RELAUNCH_QUESTION, ['install_update', {}]]],
  [
    'finds the program up to date',
    () => null,
    [['plugin:dialog|message', { message: 'QEL Studio is up to date.', title: 'No Updates Available', kind: 'info' }]]
  ],
  [
    'fails',
    () => {
      throw new FakeFailure('Could not fetch a valid release JSON from the remote');
    },
    [
      [
        'plugin:dialog|message',
        {
          message: 'Failed to check for updates:\n\nCould not fetch a valid release JSON from the remote',
          title: 'Update Error',
          kind: 'error'
        }
      ]
    ]
  ]
])('the menu check that %s', async (_case, check, expected) => {
  const calls = shellAnswering({ check });
  await checkForUpdatesFromMenu();
  expect(calls().slice(1)).toEqual(expected);
});

test('a failed check at start-up shows its text', async () => {
  const calls = shellAnswering({});
  await showUpdateCheckError('Updater does not have any endpoints set.');
  expect(calls()).toEqual([
    [
      'plugin:dialog|message',
      { message: 'Failed to check for updates:\n\nUpdater does not have any endpoints set.', title: 'Update Error', kind: 'error' }
    ]
  ]);
});

test('while the relaunch question is open, the check\'s reply and its "update:ready" ask no second one', async () => {
  let answer: (relaunch: boolean) => void = () => {};
  const shell = installFakeShell({
    'plugin:dialog|ask': () => new Promise<boolean>((done) => (answer = done)),
    install_update: () => null
  });
  vi.stubGlobal('fetch', shell.fetch);
  const asked = () => shell.calls.filter(({ command }) => command === 'plugin:dialog|ask').length;
  const first = askToRelaunch('0.6.0');
  await vi.waitFor(() => expect(asked()).toBe(1));
  const again = [askToRelaunch('0.6.0'), askToRelaunch('0.6.0')];
  await new Promise((r) => setTimeout(r, 20));
  expect(asked()).toBe(1);
  answer(false);
  await Promise.all([first, ...again]);
  // Once answered, a later check asks again.
  const later = askToRelaunch('0.6.0');
  await vi.waitFor(() => expect(asked()).toBe(2));
  answer(false);
  await later;
});

test('picks of the menu item while its check runs join it: one check, one message', async () => {
  let reply: (version: string | null) => void = () => {};
  const shell = installFakeShell({
    check_for_updates: () => new Promise((done) => (reply = done)),
    'plugin:dialog|message': () => null
  });
  vi.stubGlobal('fetch', shell.fetch);
  const picks = [checkForUpdatesFromMenu(), checkForUpdatesFromMenu(), checkForUpdatesFromMenu()];
  await vi.waitFor(() => expect(shell.calls.filter(({ command }) => command === 'check_for_updates')).toHaveLength(1));
  reply(null);
  await Promise.all(picks);
  expect(shell.calls.map(({ command }) => command)).toEqual(['check_for_updates', 'plugin:dialog|message']);
});
