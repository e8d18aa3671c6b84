import { expect, test } from 'vitest';
import { categoryLabel } from './category-labels';

test.each([
  ['my', 'My Types'],
  ['ai', 'AI'],
  ['constructor', 'constructor']
])('category %s is labelled %s', (category, label) => expect(categoryLabel(category)).toBe(label));
