import { describe, expect, test } from 'vitest';
import table from '$config/menu.json';
import { commandRecords, keyTestOf, PAGE_COMMANDS, type CommandRecord } from './page-commands';

describe('the page reads its commands from the menu table', () => {
  test('every record names a page command, and every page command has one record', () => {
    const named = commandRecords().map((record) => record.command);
    expect([...named].sort()).toEqual(PAGE_COMMANDS.map((command) => command.id).sort());
  });

  test('each item of the native menu with an event runs the command its record names', () => {
    const submenus = table.menuBar as { entries: (string | CommandRecord)[] }[];
    const items = submenus.flatMap(({ entries }) => entries).filter((entry): entry is CommandRecord => typeof entry !== 'string');
    const sent = items.flatMap(({ event, command }) => (event ? [[event, command]] : []));
    expect(sent).toHaveLength(10);
    const run = Object.fromEntries(PAGE_COMMANDS.flatMap(({ id, menuEvent }) => (menuEvent ? [[menuEvent, id]] : [])));
    expect(Object.fromEntries(sent)).toEqual(run);
  });
});

describe('the key an accelerator gives the page', () => {
  test.each([
    ['CmdOrCtrl+S', { key: 's', shift: false }],
    ['CmdOrCtrl+Shift+S', { key: 'S', shift: true }],
    ['CmdOrCtrl+shift+s', { key: 'S', shift: true }],
    ['CmdOrCtrl+Plus', { key: '+' }],
    ['CmdOrCtrl++', { key: '+' }],
    ['CmdOrCtrl+Minus', { key: '-' }],
    ['CmdOrCtrl+-', { key: '-' }],
    ['CmdOrCtrl+0', { key: '0' }],
    ['CmdOrCtrl+\\', { key: '\\' }],
    ['CmdOrCtrl+Shift+0', { key: '0', shift: true }]
  ])('%s: %o', (accelerator, expected) => {
    expect(keyTestOf(accelerator)).toEqual(expected);
  });
});
