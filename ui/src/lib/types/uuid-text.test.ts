import { expect, test } from 'vitest';
import { isUuid } from './uuid-text.js';

const ID = 'a1b2c3d4-0001-4001-8001-00000000000f';

test.each<[string, unknown, boolean]>([
  ['a UUID in lower case', ID, true],
  ['a UUID in capitals', ID.toUpperCase(), true],
  ['a UUID with a line break after it', `${ID}\n`, false],
  ['a UUID with a blank before it', ` ${ID}`, false],
  ['a UUID without its dashes', ID.replaceAll('-', ''), false],
  ['a UUID in braces', `{${ID}}`, false],
  ['a letter past f', ID.replace('f', 'g'), false],
  ['a group one digit short', ID.slice(1), false],
  ['a number', 42, false],
  ['null', null, false]
])('%s is taken as a UUID: %s', (_, value, expected) => {
  expect(isUuid(value)).toBe(expected);
});
