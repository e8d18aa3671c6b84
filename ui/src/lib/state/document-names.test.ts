import { expect, test } from 'vitest';
import { closeQuestionName, statusBarName } from './document-names';

test.each([
  [{ filePath: null, displayName: null }, 'Untitled', 'Untitled'],
  [{ filePath: '/home/u/flows/a.qel', displayName: null }, '/home/u/flows/a.qel', 'a.qel'],
  [{ filePath: 'C:\\flows\\b.bpmn', displayName: null }, 'C:\\flows\\b.bpmn', 'b.bpmn'],
  [{ filePath: null, displayName: 'from-the-web' }, 'from-the-web', 'Untitled']
])('%o: status bar %j, close question %j', (document, status, question) => {
  expect(statusBarName(document)).toBe(status);
  expect(closeQuestionName(document)).toBe(question);
});
