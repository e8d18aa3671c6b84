import { describe, expect, test } from 'vitest';
import { canonicalJson, signedTypeBytes } from './canonical-json.js';
import catalogue from './builtin-catalogue.json';

describe('canonicalJson', () => {
  test.each([
    ['nested members sorted, no blanks', { b: 1, a: { d: null, c: [true, 'x'] } }, '{"a":{"c":[true,"x"],"d":null},"b":1}'],
    ['upper case sorts before lower case', { b: 1, B: 2, a: 3 }, '{"B":2,"a":3,"b":1}'],
    // UTF-16 code units: a surrogate (0xD83D) sorts before U+FFFD although its code point is higher.
    ['keys in UTF-16 code-unit order', { '\uFFFD': 1, '😀': 2, é: 3, z: 4 }, '{"z":4,"é":3,"😀":2,"\uFFFD":1}'],
    ['absent members left out, null kept', { a: undefined, b: null, c: () => 1 }, '{"b":null}'],
    ['list order kept', [3, 1, 2], '[3,1,2]'],
    ['empty containers', { a: {}, b: [] }, '{"a":{},"b":[]}'],
    ['undefined in a list is null', [undefined, 1], '[null,1]'],
    ['scalars', [true, false, null], '[true,false,null]']
  ])('%s', (_name, value, expected) => {
    expect(canonicalJson(value)).toBe(expected);
  });

  test.each([
    ['non-ASCII unchanged', 'Gateway — “only” one ✉ 🖼', '"Gateway — “only” one ✉ 🖼"'],
    ['quotation mark and reverse solidus', 'a"b\\c', '"a\\"b\\\\c"'],
    ['short escapes', '\b\f\n\r\t', '"\\b\\f\\n\\r\\t"'],
    ['other controls as lower-case \\u escapes', '\u0000\u0001\u001f\u000b', '"\\u0000\\u0001\\u001f\\u000b"'],
    ['solidus, DEL and line separators unchanged', '/\u007f\u2028\u2029', '"/\u007f\u2028\u2029"'],
    ['empty text', '', '""']
  ])('text: %s', (_name, value, expected) => {
    expect(canonicalJson(value)).toBe(expected);
  });

  test.each([
    [0, '0'],
    [-0, '0'],
    [1, '1'],
    [100, '100'],
    [0.1, '0.1'],
    [0.1 + 0.2, '0.30000000000000004'],
    [-2.5, '-2.5'],
    [1e21, '1e+21'],
    [1.5e-7, '1.5e-7']
  ])('number %s is written as %s', (value, expected) => {
    expect(canonicalJson(value)).toBe(expected);
    expect(Number(canonicalJson(value))).toBe(value === 0 ? 0 : value);
  });

  test.each([NaN, Infinity, -Infinity, 10n, undefined, Symbol('s')])('%s has no canonical form', (value) => {
    expect(() => canonicalJson(value)).toThrow(TypeError);
  });

  test('member order of the input does not matter', () => {
    expect(canonicalJson({ x: 1, y: { p: 1, q: 2 } })).toBe(canonicalJson({ y: { q: 2, p: 1 }, x: 1 }));
  });

  test('every built-in definition reads back unchanged from its canonical text', () => {
    for (const definition of catalogue) expect(JSON.parse(canonicalJson(definition))).toEqual(definition);
  });
});

describe('signedTypeBytes', () => {
  test('covers every member but the signature, as UTF-8', () => {
    const bytes = signedTypeBytes({ signature: 'abc', name: '—', extra: 1 });
    expect(new TextDecoder().decode(bytes)).toBe('{"extra":1,"name":"—"}');
    expect(bytes.length).toBe('{"extra":1,"name":"—"}'.length + 2);
  });
});
