// @ts-nocheck: untyped, as the helpers it stands in for
// The diagram toolkit's collection helpers (min-dash), with arrays walked by index. As they
// come, `forEach`, `filter`, `find` and `findIndex` walk every collection with for…in, which in
// this web view's engine makes a string of each index, and saving a large diagram spends much of
// its time there (the serialiser filters each element's property list and de-duplicates its
// attributes). Objects are walked as they come. The build hands this module to every importer of
// min-dash (vite.config.ts).
import {
  forEach as walkKeys,
  filter as filterKeys,
  find as findByKey,
  findIndex as findKey,
  groupBy as groupInto,
  map
} from 'min-dash-as-published';

export * from 'min-dash-as-published';

// As for…in walks an array: the indices it has when the walk starts, skipping those that are
// gone (holes, or removed by the iterator) when their turn comes; `false` stops the walk.
export function forEach(collection, iterator) {
  if (!Array.isArray(collection)) return walkKeys(collection, iterator);
  const length = collection.length;
  for (let index = 0; index < length; index++) {
    if (!(index in collection)) continue;
    const value = collection[index];
    if (iterator(value, index) === false) return value;
  }
}

const toMatcher = (matcher) => (typeof matcher === 'function' ? matcher : (value) => value === matcher);

export function filter(collection, matcher) {
  if (!Array.isArray(collection)) return filterKeys(collection, matcher);
  const matches = toMatcher(matcher);
  const result = [];
  forEach(collection, (value, index) => {
    if (matches(value, index)) result.push(value);
  });
  return result;
}

export function find(collection, matcher) {
  if (!Array.isArray(collection)) return findByKey(collection, matcher);
  const matches = toMatcher(matcher);
  let match;
  forEach(collection, (value, index) => {
    if (!matches(value, index)) return;
    match = value;
    return false;
  });
  return match;
}

export function findIndex(collection, matcher) {
  if (!Array.isArray(collection)) return findKey(collection, matcher);
  const matches = toMatcher(matcher);
  let found = -1;
  forEach(collection, (value, index) => {
    if (!matches(value, index)) return;
    found = index;
    return false;
  });
  return found;
}

export function groupBy(collection, extractor, grouped = Object.create(null)) {
  return groupInto(collection, extractor, grouped);
}

export function uniqueBy(extractor, ...collections) {
  const grouped = Object.create(null);
  forEach(collections, (collection) => groupInto(collection, extractor, grouped));
  return map(grouped, (group) => group[0]);
}

export const unionBy = uniqueBy;
