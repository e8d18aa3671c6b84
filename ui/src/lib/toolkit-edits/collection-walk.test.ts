import { describe, expect, it } from 'vitest';
// The helpers as they come, and the module that the build puts in their place.
import * as publishedHelpers from '../../../node_modules/min-dash/dist/index.js';
import * as walkHelpers from './collection-walk.js';

/* eslint-disable @typescript-eslint/no-explicit-any */
const published: any = publishedHelpers;
const walk: any = walkHelpers;

type Visit = [unknown, unknown];

// What a walk sees, and what it returns, for an iterator that may change the array as it goes.
function visits(forEach: (c: unknown, f: (v: unknown, k: unknown) => unknown) => unknown, make: () => unknown, step?: (c: any, v: unknown, k: unknown) => unknown) {
  const collection = make();
  const seen: Visit[] = [];
  const returned = forEach(collection, (value, key) => {
    seen.push([value, key]);
    return step?.(collection, value, key);
  });
  return { seen, returned, after: collection };
}

describe('the toolkit helpers with arrays walked by index', () => {
  const sparse = () => {
    const a: unknown[] = [1, , 3]; // eslint-disable-line no-sparse-arrays
    return a;
  };
  const cases: Array<[string, () => unknown, ((c: any, v: unknown, k: unknown) => unknown)?]> = [
    ['an array', () => ['a', 'b', 'c']],
    ['an empty array', () => []],
    ['an array with holes', sparse],
    ['an array with undefined and null', () => [undefined, null, 0, '']],
    ['an object', () => ({ x: 1, y: 2 })],
    ['undefined', () => undefined],
    ['null', () => null],
    ['a walk stopped by false', () => [1, 2, 3, 4], (_c, v) => (v === 2 ? false : undefined)],
    ['a walk that removes the first element', () => ['a', 'b', 'c', 'd'], (c, _v, k) => (k === 0 ? c.splice(0, 1) : undefined)],
    ['a walk that removes what it visits', () => ['a', 'b', 'c', 'd'], (c, v) => void c.splice(c.indexOf(v), 1)],
    ['a walk that appends', () => [1, 2], (c, v) => void (Number(v) < 5 && c.push(Number(v) + 10))],
    ['a walk that empties the array', () => [1, 2, 3], (c) => void (c.length = 0)]
  ];

  it.each(cases)('forEach over %s sees, returns and leaves what the published one does', (_name, make, step) => {
    expect(visits(walk.forEach, make, step)).toEqual(visits(published.forEach, make, step));
  });

  const searches = [
    ['a function', [1, 2, 3, 4], (v: number) => v % 2 === 0],
    ['a value', ['a', 'b', 'a'], 'a'],
    ['a value not there', ['a', 'b'], 'c'],
    ['an empty array', [], () => true],
    ['an object and a function', { a: 1, b: 2 }, (v: number) => v > 1],
    ['an object and a value not there', { a: 1 }, 2],
    ['undefined', undefined, () => true],
    ['an array with holes', [1, , 3], () => true], // eslint-disable-line no-sparse-arrays
    ['an array with undefined first', [undefined, 2], (v: unknown) => v === undefined],
    ['a matcher of the index', ['x', 'y', 'z'], (_v: unknown, k: unknown) => k === 1]
  ] as Array<[string, unknown, unknown]>;

  describe.each(['filter', 'find', 'findIndex'])('%s', (helper) => {
    it.each(searches)('with %s answers what the published one does', (_name, collection, matcher) => {
      expect(walk[helper](collection, matcher)).toEqual(published[helper](collection, matcher));
    });
  });

  it('filter passes the index as a number, as the published one does', () => {
    const keys: unknown[] = [];
    walk.filter(['x', 'y'], (_v: unknown, k: unknown) => keys.push(k));
    expect(keys).toEqual([0, 1]);
  });

  it('hands on every other helper as it comes', () => {
    for (const name of Object.keys(published).filter((n) => !['forEach', 'filter', 'find', 'findIndex', 'groupBy', 'uniqueBy', 'unionBy'].includes(n)))
      expect(walk[name], name).toBe(published[name]);
  });
});

describe('grouping by id', () => {
  const elements = ['constructor', 'toString', 'hasOwnProperty', '__proto__', 'Task_1', 'Task_1'].map((id) => ({ id }));

  it('keeps a group for every id, whatever objects inherit', () => {
    const grouped = walk.groupBy(elements, 'id');
    expect(Object.keys(grouped)).toEqual(['constructor', 'toString', 'hasOwnProperty', '__proto__', 'Task_1']);
    expect(grouped.constructor).toEqual([{ id: 'constructor' }]);
    expect(grouped.Task_1).toHaveLength(2);
    expect(() => published.groupBy(elements, 'id')).toThrow();
  });

  it.each(['uniqueBy', 'unionBy'])('%s keeps the first of each id, as it comes', (name) => {
    const more = [{ id: 'toString', n: 2 }, { id: 'valueOf' }];
    expect(walk[name]('id', elements, more)).toEqual([...elements.slice(0, 5), { id: 'valueOf' }]);
    expect(walk[name]('id', [{ id: 'a' }], [{ id: 'b' }, { id: 'a', n: 1 }])).toEqual(published[name]('id', [{ id: 'a' }], [{ id: 'b' }, { id: 'a', n: 1 }]));
    expect(() => published[name]('id', elements, more)).toThrow();
  });

  it('adds to the groups it is given', () => {
    const given = { a: [{ id: 'a', n: 0 }] };
    expect(walk.groupBy([{ id: 'a', n: 1 }], 'id', given)).toBe(given);
    expect(given.a).toHaveLength(2);
  });
});
