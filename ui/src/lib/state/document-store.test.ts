import { get } from 'svelte/store';
import { describe, expect, test } from 'vitest';
import { baseName, documentTitle } from './document-names';
import { createDocumentStore, windowTitle, documentStore } from './document-store';
import { createSelectionStore } from './selection-store';

describe('documentStore', () => {
  test('follows the document through open, edit, save and Save As', () => {
    const doc = createDocumentStore();
    expect(get(doc)).toEqual({ filePath: null, displayName: null, xml: null, isDirty: false, changes: 0, isLoading: false, error: null });
    doc.setDisplayName('remote.bpmn');
    doc.markDirty();
    doc.setFilePath('/home/u/flow.qel');
    expect(get(doc)).toMatchObject({ filePath: '/home/u/flow.qel', displayName: null, isDirty: true });
    doc.markClean();
    expect(get(doc).isDirty).toBe(false);
  });

  test('every markDirty counts as a change, also on a document that is already dirty; nothing else does', () => {
    const doc = createDocumentStore();
    doc.markDirty();
    doc.markDirty();
    doc.setFilePath('/a.qel');
    doc.setDisplayName('x');
    doc.markClean();
    expect(get(doc).changes).toBe(2);
  });

  test('setXml sets the text, keeps the path unless given, and clears the flag and the error', () => {
    const doc = createDocumentStore();
    doc.setFilePath('/a.qel');
    doc.markDirty();
    doc.setError('broken');
    doc.setLoading(true);
    doc.setXml('<x/>');
    expect(get(doc)).toMatchObject({ xml: '<x/>', filePath: '/a.qel', isDirty: false, error: null, isLoading: true });
    doc.setXml('<y/>', '/b.qel');
    expect(get(doc).filePath).toBe('/b.qel');
    doc.reset();
    expect(get(doc).filePath).toBeNull();
  });
});

describe('windowTitle', () => {
  test.each([
    [null, null, 'Untitled'],
    [null, '', 'Untitled'],
    ['', '/home/u/flow.qel', 'flow.qel'],
    [null, 'C:\\Users\\u\\flow.qel', 'flow.qel'],
    [null, '/home/u/a\\b.qel', 'b.qel'],
    [null, 'flow.bpmn', 'flow.bpmn'],
    ['from-the-web.bpmn', '/home/u/flow.qel', 'from-the-web.bpmn']
  ])('display name %j and path %j give %j', (displayName, filePath, title) => {
    expect(documentTitle({ displayName, filePath } as never)).toBe(title);
  });

  test('is derived from the page’s documentStore', () => {
    expect(get(windowTitle)).toBe('Untitled');
    documentStore.setFilePath('/tmp/x/saved.qel');
    expect(get(windowTitle)).toBe('saved.qel');
    documentStore.setDisplayName('web name');
    expect(get(windowTitle)).toBe('web name');
    documentStore.reset();
  });

  test('baseName takes the part after the last slash, then after the last backslash', () => {
    expect(baseName('a/b\\c/d')).toBe('d');
    expect(baseName('a\\b/c\\d')).toBe('d');
    expect(baseName('plain')).toBe('plain');
  });
});

describe('selectionStore', () => {
  test('takes the step type from the selected element; clear forgets both', () => {
    const selection = createSelectionStore();
    selection.setElement({ id: 'T', type: 'bpmn:Task', businessObject: { $type: 'bpmn:Task', stepType: 'tool' } });
    expect(get(selection)).toMatchObject({ stepType: 'tool' });
    selection.setStepType('rule');
    expect(get(selection).stepType).toBe('rule');
    selection.setElement({ id: 'P', type: 'bpmn:Process', businessObject: { $type: 'bpmn:Process' } });
    expect(get(selection).stepType).toBe('');
    selection.clear();
    expect(get(selection)).toEqual({ element: null, stepType: '' });
  });
});
