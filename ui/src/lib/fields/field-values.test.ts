import { describe, expect, test } from 'vitest';
import { chosenOption, isSwitchOn, numberBoxText, sliderPosition, textAreaHeight, typedNumber } from './field-values';

describe('a number box', () => {
  test.each([
    ['', undefined],
    ['-', undefined],
    ['+', undefined],
    ['.', undefined],
    ['1e', undefined],
    ['abc', undefined],
    ['2.5', 2.5],
    ['-3', -3],
    ['.5', 0.5],
    ['1e3', 1000],
    [' 7 ', 7]
  ])('takes %j as %j', (typed, number) => {
    expect(typedNumber(typed)).toBe(number);
  });

  test.each([
    [0, '0'],
    [2.5, '2.5'],
    ['12', '12'],
    ['', ''],
    ['high', ''],
    [true, ''],
    [Number.NaN, '']
  ])('starts from the stored %j as %j', (stored, shown) => {
    expect(numberBoxText(stored)).toBe(shown);
  });
});

describe('a switch', () => {
  test.each([
    [true, true],
    ['true', true],
    [false, false],
    ['false', false],
    ['TRUE', false],
    ['yes', false],
    ['', false],
    [1, false]
  ])('with %j is on: %j', (value, on) => {
    expect(isSwitchOn(value)).toBe(on);
  });
});

describe('a drop-down list', () => {
  const options = [
    { value: 'low', label: 'Low' },
    { value: 'high', label: 'High' }
  ];
  test.each([
    ['high', 1],
    ['medium', -1],
    ['', -1]
  ])('with %j shows option %j', (value, index) => {
    expect(chosenOption(options, value)).toBe(index);
  });
  test('without options shows nothing', () => expect(chosenOption([], 'x')).toBe(-1));
});

describe('a slider', () => {
  test.each([
    ['', 0, 100, 50],
    ['0.7', 0, 2, 0.7],
    [3, 0, 10, 3],
    ['warm', 0, 2, 1]
  ])('with %j over %d..%d rests at %d', (value, min, max, at) => {
    expect(sliderPosition(value, min, max)).toBe(at);
  });
});

describe('a multi-line box', () => {
  test.each([
    [10, 2, 54],
    [10, 3, 74],
    [200, 2, 200],
    [74, 3, 74]
  ])('with content %d px high and %d rows is %d px', (scrollHeight, rows, height) => {
    expect(textAreaHeight(scrollHeight, rows)).toBe(height);
  });
});
