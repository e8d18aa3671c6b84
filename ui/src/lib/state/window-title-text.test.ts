// @vitest-environment node
import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import { APP_VERSION, windowTitleText } from './window-title-text';

test('the version is the compiled configuration’s', () => {
  const app = JSON.parse(readFileSync(new URL('../../../../config/app.json', import.meta.url), 'utf8'));
  expect(APP_VERSION).toBe(app.version);
  expect(app.windows[0].title).toBe(`QEL Studio ${APP_VERSION}`);
});

test.each([
  ['Untitled', `QEL Studio ${APP_VERSION}`],
  ['flow.qel', `QEL Studio ${APP_VERSION} — flow.qel`],
  ['untitled', `QEL Studio ${APP_VERSION} — untitled`]
])('%s is titled %s', (name, title) => {
  expect(windowTitleText(name)).toBe(title);
});
