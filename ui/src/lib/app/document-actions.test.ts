import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { createDocumentStore, type DocumentStore } from '$lib/state/document-store';
import { fakeCanvas, pageTestShell } from './app-test-shell';
import { FakeFailure } from '$lib/shell/fake-shell';
import { createDocumentActions, OPEN_DIALOG, SAVE_DIALOG, type DocumentActions } from './document-actions';
import { registerPendingEdit } from './pending-edits';

let document: DocumentStore;
let canvas: ReturnType<typeof fakeCanvas>;
let recent: string[];

beforeEach(() => {
  document = createDocumentStore();
  canvas = fakeCanvas();
  recent = [];
});
afterEach(() => vi.unstubAllGlobals());

const actions = () => createDocumentActions({ editor: () => canvas, document, addRecentFile: (p) => recent.push(p) });
const state = () => get(document);
const summary = () => ({ filePath: state().filePath, displayName: state().displayName, isDirty: state().isDirty, recent, shown: canvas.shown() });

describe('Open…', () => {
  test('a free window loads the file: its path, clean, a recent file, and the shell told', async () => {
    const t = pageTestShell({ open: '/docs/flow.qel' });
    t.files.set('/docs/flow.qel', '<flow/>');
    await actions().open();
    expect(t.argsOf('plugin:dialog|open')).toEqual([{ options: { ...OPEN_DIALOG, multiple: false } }]);
    expect(OPEN_DIALOG.filters.map((f) => [f.name, ...f.extensions])).toEqual([['QEL Studio', 'qel'], ['BPMN', 'bpmn'], ['All Files', '*']]);
    expect(summary()).toEqual({ filePath: '/docs/flow.qel', displayName: null, isDirty: false, recent: ['/docs/flow.qel'], shown: '<flow/>' });
    expect(t.argsOf('set_window_file')).toEqual([{ path: '/docs/flow.qel' }]);
    // Claimed before it is read, so that no other window takes it meanwhile; shown, not let go.
    expect(t.commands().filter((c) => /file$|fs\|/.test(c))).toEqual(['focus_window_of_file', 'claim_window_file', 'plugin:fs|read_text_file', 'set_window_file']);
    expect(t.commands()).not.toContain('release_file_claim');
  });

  test('a file another window claimed since it was picked brings that window forward: nothing read or imported', async () => {
    const t = pageTestShell({ open: '/docs/taken.qel' }, { claim_window_file: () => false });
    t.files.set('/docs/taken.qel', '<taken/>');
    await actions().open();
    expect(t.argsOf('focus_window_of_file')).toEqual([{ path: '/docs/taken.qel' }, { path: '/docs/taken.qel' }]);
    expect(t.commands()).not.toContain('plugin:fs|read_text_file');
    expect(summary()).toEqual({ filePath: null, displayName: null, isDirty: false, recent: [], shown: '<diagram/>' });
  });

  test('a document whose entries were brought in line opens with unsaved changes', async () => {
    const t = pageTestShell({ open: '/docs/old.bpmn' });
    t.files.set('/docs/old.bpmn', '<migrate/>');
    await actions().open();
    expect(state().isDirty).toBe(true);
  });

  test.each([
    ['the dialog is cancelled', null, undefined, []],
    [
      'the file cannot be read',
      '/docs/gone.qel',
      undefined,
      [{ title: 'Open Failed', kind: 'error', message: '"gone.qel" could not be opened.\n\nno such file' }]
    ],
    [
      'the file is not BPMN',
      '/docs/notes.txt',
      'not-bpmn text',
      [
        {
          title: 'Open Failed',
          kind: 'error',
          message: '"notes.txt" could not be opened.\n\nIt is XML, but not a BPMN document.'
        }
      ]
    ]
  ])('%s: nothing changes and no window opens; a failure is said', async (_case, picked, content, messages) => {
    const t = pageTestShell({ open: picked });
    if (content) t.files.set(String(picked), content);
    await actions().open();
    expect(summary()).toEqual({ filePath: null, displayName: null, isDirty: false, recent: [], shown: '<diagram/>' });
    expect(t.commands().filter((c) => !/^plugin:(dialog|fs)|^(focus_window_of_file|claim_window_file|release_file_claim)$/.test(c))).toEqual([]);
    expect(t.argsOf('plugin:dialog|message')).toEqual(messages);
    // Claimed while it was read, and let go again.
    expect(t.argsOf('release_file_claim')).toEqual(t.argsOf('claim_window_file'));
    expect(t.argsOf('claim_window_file')).toEqual(picked ? [{ path: picked }] : []);
  });

  test('a file is decoded as it declares: ISO-8859-1 reads "Prüfung"', async () => {
    const t = pageTestShell({ open: '/docs/alt.bpmn' });
    t.bytes.set('/docs/alt.bpmn', Uint8Array.from('<?xml version="1.0" encoding="ISO-8859-1"?><p name="Prüfung"/>', (c) => c.charCodeAt(0)));
    await actions().open();
    expect(canvas.shown()).toBe('<?xml version="1.0" encoding="ISO-8859-1"?><p name="Prüfung"/>');
    expect(state().isDirty).toBe(false);
  });

  const STRAY_BYTE = new Uint8Array([...new TextEncoder().encode('<?xml version="1.0"?>\n<!-- a '), 0x96, ...new TextEncoder().encode(' -->\n<p name="Größe"/>')]);
  const REPLACED_MESSAGE = {
    title: 'Characters Replaced',
    kind: 'warning',
    message:
      '"stray.bpmn": 1 byte sequence that is not valid text was replaced with "\uFFFD" (the first in line 2). Everything else reads as written.\n\nSaving keeps "\uFFFD" in place of those bytes. To keep the file as it is, close it without saving.'
  };

  test('a UTF-8 file with a stray byte opens as UTF-8, and the user is told once what was replaced', async () => {
    const t = pageTestShell({ open: '/docs/stray.bpmn' });
    t.bytes.set('/docs/stray.bpmn', STRAY_BYTE);
    await actions().open();
    expect(canvas.shown()).toBe('<?xml version="1.0"?>\n<!-- a \uFFFD -->\n<p name="Größe"/>');
    expect(t.argsOf('plugin:dialog|message')).toEqual([REPLACED_MESSAGE]);
    expect(state()).toMatchObject({ filePath: '/docs/stray.bpmn', isDirty: false });
  });

  test('a file with replaced bytes that is handed to a new window is told of there, not here', async () => {
    const t = pageTestShell({ open: '/docs/stray.bpmn' });
    t.bytes.set('/docs/stray.bpmn', STRAY_BYTE);
    document.markDirty();
    await actions().open();
    expect(t.argsOf('open_file_in_new_window')).toHaveLength(1);
    expect(t.argsOf('plugin:dialog|message')).toEqual([]);
    await actions().loadFile('/docs/stray.bpmn');
    expect(t.argsOf('plugin:dialog|message')).toEqual([REPLACED_MESSAGE]);
  });

  test('a file with replaced bytes that is no diagram says only that', async () => {
    const t = pageTestShell({ open: '/docs/stray.bpmn' });
    t.bytes.set('/docs/stray.bpmn', new Uint8Array([0x6e, 0x6f, 0x74, 0x2d, 0x62, 0x70, 0x6d, 0x6e, 0xff]));
    await actions().open();
    expect(t.argsOf('plugin:dialog|message').map((m: any) => m.title)).toEqual(['Open Failed']);
  });

  test('a file that cannot be shown, opened from a window that is not free, opens no window and says why', async () => {
    const t = pageTestShell({ open: '/docs/cut.qel' });
    t.files.set('/docs/cut.qel', '<cut short not-bpmn');
    document.markDirty();
    await actions().open();
    expect(t.argsOf('open_file_in_new_window')).toEqual([]);
    expect(t.argsOf('plugin:dialog|message')).toEqual([
      { title: 'Open Failed', kind: 'error', message: '"cut.qel" could not be opened.\n\nIt is XML, but not a BPMN document.' }
    ]);
    expect(t.argsOf('release_file_claim')).toEqual([{ path: '/docs/cut.qel' }]);
    expect(state().isDirty).toBe(true);
  });

  test('characters that XML cannot hold and elements that could not be drawn are said as the file opens', async () => {
    const t = pageTestShell({ open: '/docs/odd.bpmn' });
    t.files.set('/docs/odd.bpmn', '<p name="a&#0;b"/>\n<q name="\u0001"/> undrawn');
    await actions().open();
    expect(state()).toMatchObject({ filePath: '/docs/odd.bpmn', isDirty: false });
    expect(t.argsOf('plugin:dialog|message')).toEqual([
      {
        title: 'Characters Replaced',
        kind: 'warning',
        message:
          '"odd.bpmn": 2 characters that XML cannot hold (a control character, or a reference to one) are in the text (the first in line 1).\n\nSaving writes "\uFFFD" in their places. To keep the file as it is, close it without saving.'
      },
      {
        title: 'Not Everything Drawn',
        kind: 'warning',
        message: '"odd.bpmn": 1 element is in the file but could not be drawn:\n• Task "Twin"\n\nSaving keeps it in the file.'
      }
    ]);
  });

  test.each([
    ['a free window', () => {}],
    ['a window that is not free', () => document.markDirty()]
  ])('a file that a window shows brings that window forward, from %s: nothing read, imported or opened', async (_case, arrange) => {
    const t = pageTestShell({ open: '/docs/shown.qel' }, { focus_window_of_file: () => true });
    t.files.set('/docs/shown.qel', '<shown/>');
    arrange();
    const before = { ...state() };
    await actions().open();
    expect(t.argsOf('focus_window_of_file')).toEqual([{ path: '/docs/shown.qel' }]);
    expect(t.commands().filter((c) => c !== 'plugin:dialog|open' && c !== 'focus_window_of_file')).toEqual([]);
    expect(state()).toEqual(before);
    expect(summary()).toMatchObject({ recent: [], shown: '<diagram/>' });
  });

  const nothingToUndo = () => {};
  test.each([
    ['it has a file', () => (document.setFilePath('/docs/a.qel'), nothingToUndo), { x: 100, y: 50 }, { x: 130, y: 80 }],
    ['it has unsaved changes', () => (document.markDirty(), nothingToUndo), { x: 100, y: 50 }, { x: 130, y: 80 }],
    ['a pending form edit changes it', () => registerPendingEdit(() => document.markDirty()), { x: -5, y: 0 }, { x: 25, y: 30 }],
    ['its position cannot be read', () => (document.markDirty(), nothingToUndo), null, { x: 30, y: 30 }]
  ])('a window that is not free because %s opens the file in a new window', async (_case, arrange, position, expected) => {
    const t = pageTestShell({ open: '/docs/b.qel', position });
    t.files.set('/docs/b.qel', '<b/>');
    const remove = arrange();
    const before = { ...state() };
    await actions().open();
    remove();
    expect(t.argsOf('open_file_in_new_window')).toEqual([{ path: '/docs/b.qel', ...expected }]);
    expect(canvas.shown()).toBe('<diagram/>');
    expect(state()).toMatchObject({ filePath: before.filePath });
    expect(recent).toEqual([]);
    // The claim passes to the new window with the hand-over.
    expect(t.argsOf('claim_window_file')).toEqual([{ path: '/docs/b.qel' }]);
    expect(t.commands()).not.toContain('release_file_claim');
  });

  test.each([
    ['is read and shown', '<b/>', []],
    ['cannot be read', undefined, [{ path: '/docs/b.qel' }]],
    ['holds no diagram', '<not-bpmn/>', [{ path: '/docs/b.qel' }]]
  ])('the file a window was made to open, which the shell holds as its claim, %s', async (_case, content, released) => {
    const t = pageTestShell();
    if (content) t.files.set('/docs/b.qel', content);
    await actions().loadFile('/docs/b.qel');
    expect(t.argsOf('release_file_claim')).toEqual(released);
    expect(t.argsOf('set_window_file')).toEqual(released.length ? [] : [{ path: '/docs/b.qel' }]);
  });

  test('a hand-over the shell refuses lets go of the claim', async () => {
    const t = pageTestShell({ open: '/docs/b.qel' }, { open_file_in_new_window: () => { throw new FakeFailure('no window'); } });
    t.files.set('/docs/b.qel', '<b/>');
    document.markDirty();
    await actions().open();
    expect(t.argsOf('release_file_claim')).toEqual([{ path: '/docs/b.qel' }]);
  });
});

describe('New and documents from a web address', () => {
  test('New asks the shell for a window 30 pixels down and right', async () => {
    const t = pageTestShell();
    await actions().newWindow();
    expect(t.argsOf('open_new_window')).toEqual([{ x: 130, y: 80 }]);
  });

  test('into a free window: no file, the derived name, unsaved changes', async () => {
    pageTestShell();
    expect(await actions().openDownloaded('<remote/>', 'remote-flow')).toBeNull();
    expect(summary()).toMatchObject({ filePath: null, displayName: 'remote-flow', isDirty: true, shown: '<remote/>' });
  });

  test('a text the canvas refuses changes nothing and gives the reason for the dialog', async () => {
    const t = pageTestShell();
    expect(await actions().openDownloaded('<html>not-bpmn</html>', 'page.html')).toBe(
      'The downloaded file holds no diagram that can be shown. Check the address.'
    );
    expect(summary()).toEqual({ filePath: null, displayName: null, isDirty: false, recent: [], shown: '<diagram/>' });
    expect(t.commands()).not.toContain('plugin:dialog|message');
  });

  test('a text handed over at start that the canvas refuses is said in a message', async () => {
    const t = pageTestShell();
    expect(await actions().showHandedOver('<x>not-bpmn</x>')).toBe(false);
    expect(t.argsOf('plugin:dialog|message')).toEqual([
      { title: 'Open Failed', kind: 'error', message: 'The document could not be opened.\n\nIt is XML, but not a BPMN document.' }
    ]);
    expect(state().isDirty).toBe(false);
  });

  test.each([
    ['into a free window', () => {}, ['Characters Replaced']],
    ['into a new window', () => document.markDirty(), ['Characters Replaced']]
  ])('a download with replaced bytes, %s, is told of once, by its name', async (_case, arrange, titles) => {
    const t = pageTestShell();
    arrange();
    expect(await actions().openDownloaded('<remote/>', 'remote.bpmn', { count: 2, line: 7 })).toBeNull();
    const messages = t.argsOf('plugin:dialog|message') as Array<{ title: string; message: string }>;
    expect(messages.map((m) => m.title)).toEqual(titles);
    expect(messages[0].message).toMatch(/^"remote\.bpmn": 2 byte sequences that are not valid text were replaced with "\uFFFD" \(the first in line 7\)/);
  });

  test('from a window that is not free: the text goes to a new window, the name does not', async () => {
    const t = pageTestShell();
    document.markDirty();
    expect(await actions().openDownloaded('<remote/>', 'remote-flow')).toBeNull();
    expect(t.argsOf('open_xml_in_new_window')).toEqual([{ xml: '<remote/>', x: 130, y: 80 }]);
    expect(state().displayName).toBeNull();
  });

  test('from a window that is not free, a text no window could show opens nothing and gives the reason', async () => {
    const t = pageTestShell();
    document.markDirty();
    expect(await actions().openDownloaded('<html>not-bpmn</html>', 'page.html')).toBe(
      'The downloaded file holds no diagram that can be shown. Check the address.'
    );
    expect(t.commands()).not.toContain('open_xml_in_new_window');
    expect(summary()).toMatchObject({ isDirty: true, shown: '<diagram/>' });
  });
});

describe('two documents that arrive together', () => {
  /** Holds every import until `release`, as a large document does. */
  function slowImports() {
    const imports = canvas.importXml;
    const held: (() => void)[] = [];
    canvas.importXml = (xml) => new Promise((resolve) => held.push(() => resolve(imports(xml))));
    return async () => {
      while (held.length) {
        held.shift()!();
        await new Promise((r) => setTimeout(r, 0));
      }
    };
  }
  const download = (xml: string) => (page: ReturnType<typeof actions>) => page.openDownloaded(xml, 'remote');
  const open = (page: ReturnType<typeof actions>) => page.open();
  const startUpFile = (page: ReturnType<typeof actions>) => page.loadFile('/docs/b.qel');

  test.each([
    ['two downloads', download('<one/>'), download('<two/>'), { xml: '<two/>' }],
    ['a download, then File › Open', download('<one/>'), open, { path: '/docs/b.qel' }],
    ['File › Open, then a download', open, download('<two/>'), { xml: '<two/>' }],
    ['the start-up file, then a download', startUpFile, download('<two/>'), { xml: '<two/>' }],
    ['a download the canvas refuses, then another', download('<not-bpmn/>'), download('<two/>'), { xml: '<two/>' }]
  ])('%s: the first goes into this window, the second into a new one', async (_case, first, second, elsewhere) => {
    const t = pageTestShell({ open: '/docs/b.qel' });
    t.files.set('/docs/b.qel', '<b/>');
    const release = slowImports();
    const page = actions();
    const firstDone = first(page);
    await new Promise((r) => setTimeout(r, 0));
    const secondDone = second(page);
    await new Promise((r) => setTimeout(r, 0));
    await release();
    await Promise.all([firstDone, secondDone]);
    await release();
    const newWindows = [...t.argsOf('open_xml_in_new_window'), ...t.argsOf('open_file_in_new_window')];
    expect(newWindows).toEqual([{ ...elsewhere, x: 130, y: 80 }]);
    expect(canvas.shown()).not.toBe('<two/>');
  });

  test('a window whose document was refused is free again', async () => {
    const t = pageTestShell();
    const page = actions();
    await page.openDownloaded('<not-bpmn/>', 'broken');
    await page.openDownloaded('<two/>', 'remote');
    expect(t.commands()).not.toContain('open_xml_in_new_window');
    expect(summary()).toMatchObject({ displayName: 'remote', isDirty: true, shown: '<two/>' });
  });
});

describe('Save and Save As', () => {
  test('Save of a document with a file writes the canvas text as UTF-8 and marks it clean', async () => {
    const t = pageTestShell();
    document.setFilePath('/docs/ü flow.qel');
    document.markDirty();
    canvas.exportText = '<?xml version="1.0" encoding="UTF-8"?>\n<d name="Straße — ✓"/>';
    await actions().save();
    const write = t.shell.calls.find((c) => c.command === 'plugin:fs|write_text_file')!;
    expect(write.headers.path).toBe(encodeURIComponent('/docs/ü flow.qel'));
    expect([...write.body!.slice(0, 3)]).not.toEqual([0xef, 0xbb, 0xbf]);
    expect(t.files.get('/docs/ü flow.qel')).toBe(canvas.exportText);
    expect(state().isDirty).toBe(false);
    expect(recent).toEqual([]);
    expect(t.commands()).not.toContain('set_window_file');
  });

  test('a failed write leaves unsaved changes and says so, with the name and the reason', async () => {
    const t = pageTestShell({ failWrites: true });
    document.setFilePath('/docs/a.qel');
    document.markDirty();
    await actions().save();
    expect(state().isDirty).toBe(true);
    expect(t.argsOf('plugin:dialog|message')).toEqual([
      {
        title: 'Save Failed',
        kind: 'error',
        message: '"a.qel" could not be saved.\n\ndisk full\n\nYour changes are kept here. Try Save As… to save them elsewhere.'
      }
    ]);
  });

  test('an edit made while the write is under way keeps the document dirty', async () => {
    pageTestShell({ duringWrite: () => document.markDirty() });
    document.setFilePath('/docs/a.qel');
    document.markDirty();
    await actions().save();
    expect(state().isDirty).toBe(true);
  });

  test('a pending form edit is written out before the text is taken', async () => {
    const t = pageTestShell();
    document.setFilePath('/docs/a.qel');
    const remove = registerPendingEdit(() => {
      canvas.exportText = '<with-the-edit/>';
      document.markDirty();
    });
    await actions().save();
    remove();
    expect(t.files.get('/docs/a.qel')).toBe('<with-the-edit/>');
    expect(state().isDirty).toBe(false);
  });

  test('two saves land in the order they were asked for, even when the first write is slower', async () => {
    const t = pageTestShell({ writeDelays: [30, 0] });
    document.setFilePath('/docs/a.qel');
    const page = actions();
    canvas.exportText = '<first/>';
    const first = page.save();
    await Promise.resolve();
    canvas.exportText = '<second/>';
    document.markDirty();
    const second = page.save();
    await Promise.all([first, second]);
    expect(t.files.get('/docs/a.qel')).toBe('<second/>');
    expect(state().isDirty).toBe(false);
  });

  test('Save of an untitled document runs Save As: "diagram.qel", .qel then .bpmn', async () => {
    const t = pageTestShell({ save: '/docs/new.qel' });
    document.markDirty();
    await actions().save();
    expect(t.argsOf('plugin:dialog|save')).toEqual([{ options: SAVE_DIALOG }]);
    expect(SAVE_DIALOG).toEqual({
      title: 'Save Diagram As',
      defaultPath: 'diagram.qel',
      filters: [{ name: 'QEL Studio', extensions: ['qel'] }, { name: 'BPMN', extensions: ['bpmn'] }]
    });
    expect(summary()).toMatchObject({ filePath: '/docs/new.qel', isDirty: false, recent: ['/docs/new.qel'] });
    expect(t.argsOf('set_window_file')).toEqual([{ path: '/docs/new.qel' }]);
  });

  test('Save As of a document from the web takes the new path and drops the name', async () => {
    const t = pageTestShell({ save: '/docs/kept.bpmn' });
    document.setDisplayName('remote-flow');
    document.markDirty();
    await actions().saveAs();
    expect(t.argsOf('plugin:dialog|save')[0]).toMatchObject({ options: { defaultPath: 'diagram.qel' } });
    expect(summary()).toMatchObject({ filePath: '/docs/kept.bpmn', displayName: null, isDirty: false });
  });

  test.each([
    ['the dialog is cancelled', { save: null }],
    ['the write fails', { save: '/docs/x.qel', failWrites: true }]
  ])('Save As where %s changes nothing', async (_case, answers) => {
    const t = pageTestShell(answers);
    document.markDirty();
    await actions().saveAs();
    expect(summary()).toMatchObject({ filePath: null, isDirty: true, recent: [] });
    expect(t.commands()).not.toContain('set_window_file');
    // A claim taken for a write that failed is let go.
    expect(t.argsOf('release_file_claim')).toEqual(t.argsOf('claim_window_file'));
    expect(t.argsOf('plugin:dialog|message').map((m) => m?.message)).toEqual(
      'failWrites' in answers ? [expect.stringMatching(/^"x\.qel" could not be saved\.\n\ndisk full\n/)] : []
    );
  });

  const SHOWN_ELSEWHERE =
    '"shown.qel" could not be saved: it is open in another window.\n\nYour changes are kept here. Choose another name, or close that window and save again.';
  test.each([
    ['Save As of a document with a file of its own', '/docs/mine.qel', (page: DocumentActions) => page.saveAs()],
    ['Save of an untitled document', null, (page: DocumentActions) => page.save()],
    ["the close question's Save", null, (page: DocumentActions) => page.closeRequested({ preventDefault: () => {}, defaultPrevented: false })]
  ])('%s onto a file that another window shows: nothing written, said in a message, still unsaved', async (_case, path, run) => {
    const t = pageTestShell({ save: '/docs/shown.qel', ask: true }, { claim_window_file: ({ args }) => args!.path !== '/docs/shown.qel' });
    t.files.set('/docs/shown.qel', '<theirs/>');
    document.setFilePath(path);
    document.markDirty();
    await run(actions());
    expect(t.argsOf('claim_window_file')).toEqual([{ path: '/docs/shown.qel' }]);
    expect(t.files.get('/docs/shown.qel')).toBe('<theirs/>');
    expect(t.commands()).not.toContain('plugin:fs|write_text_file');
    expect(t.argsOf('plugin:dialog|message')).toEqual([{ message: SHOWN_ELSEWHERE, title: 'Save Failed', kind: 'error' }]);
    expect(summary()).toMatchObject({ filePath: path, isDirty: true, recent: [] });
    expect(t.commands()).not.toContain('set_window_file');
    expect(t.commands()).not.toContain('plugin:window|destroy');
  });

  test('Save As onto the window\'s own file writes it', async () => {
    const t = pageTestShell({ save: '/docs/mine.qel' });
    document.setFilePath('/docs/mine.qel');
    document.markDirty();
    canvas.exportText = '<mine-again/>';
    await actions().saveAs();
    expect(t.argsOf('claim_window_file')).toEqual([{ path: '/docs/mine.qel' }]);
    // The claim is written, then shown: the shell turns it into the window's file.
    expect(t.commands().filter((c) => /file$|fs\|/.test(c))).toEqual(['claim_window_file', 'plugin:fs|write_text_file', 'set_window_file']);
    expect(t.files.get('/docs/mine.qel')).toBe('<mine-again/>');
    expect(summary()).toMatchObject({ filePath: '/docs/mine.qel', isDirty: false, recent: ['/docs/mine.qel'] });
    expect(t.commands()).not.toContain('plugin:dialog|message');
  });

  test.each([
    ['gives none', null, 'The canvas gave no text for it.'],
    ['fails', new Error('no namespace uri given for prefix <ns0>'), 'no namespace uri given for prefix <ns0>']
  ])('when the canvas %s, nothing is written, no dialog opens, and the user is told', async (_case, exportText, reason) => {
    const t = pageTestShell({ save: '/docs/x.qel' });
    canvas.exportText = exportText as never;
    canvas.getXml = exportText === null ? async () => null : canvas.getXml;
    document.markDirty();
    await actions().save();
    expect(t.commands()).toEqual(['plugin:dialog|message']);
    expect(t.argsOf('plugin:dialog|message')).toEqual([
      {
        title: 'Save Failed',
        kind: 'error',
        message: `The document could not be saved: the document could not be written as XML.\n\n${reason}\n\nNothing was written, and your changes are kept here.`
      }
    ]);
    expect(state().isDirty).toBe(true);
  });
});

describe('the close request', () => {
  function closeEvent() {
    let prevented = false;
    return { preventDefault: () => (prevented = true), get defaultPrevented() { return prevented; } };
  }

  test('without unsaved changes it passes and nothing is asked', async () => {
    const t = pageTestShell();
    const event = closeEvent();
    await actions().closeRequested(event);
    expect(event.defaultPrevented).toBe(false);
    expect(t.commands()).toEqual([]);
  });

  test('a pending form edit counts before the check', async () => {
    pageTestShell();
    const remove = registerPendingEdit(() => document.markDirty());
    const event = closeEvent();
    await actions().closeRequested(event);
    remove();
    expect(event.defaultPrevented).toBe(true);
  });

  test.each([
    ['a file', '/docs/flow.qel', null, '"flow.qel" has unsaved changes.'],
    ['no file', null, null, '"Untitled" has unsaved changes.'],
    ['only a display name', null, 'remote-flow', '"Untitled" has unsaved changes.']
  ])('with %s it holds the request and asks', async (_case, path, name, message) => {
    const t = pageTestShell({ ask: false });
    document.setFilePath(path);
    if (name) document.setDisplayName(name);
    document.markDirty();
    const event = closeEvent();
    await actions().closeRequested(event);
    expect(event.defaultPrevented).toBe(true);
    expect(t.argsOf('plugin:dialog|ask')).toEqual([
      { message, title: 'Unsaved Changes', yesButtonLabel: 'Save', noButtonLabel: "Don't Save" }
    ]);
  });

  test("Don't Save destroys the window with its changes", async () => {
    const t = pageTestShell({ ask: false });
    document.setFilePath('/docs/a.qel');
    document.markDirty();
    await actions().closeRequested(closeEvent());
    expect(t.commands()).toContain('plugin:window|destroy');
    expect(t.files.has('/docs/a.qel')).toBe(false);
  });

  test('Save writes the file, then destroys the window', async () => {
    const t = pageTestShell({ ask: true });
    document.setFilePath('/docs/a.qel');
    document.markDirty();
    await actions().closeRequested(closeEvent());
    expect(t.files.get('/docs/a.qel')).toBe('<diagram/>');
    expect(t.commands().slice(-2)).toEqual(['plugin:fs|write_text_file', 'plugin:window|destroy']);
  });

  test.each([
    ['the save dialog is cancelled', { ask: true, save: null }],
    ['the write fails', { ask: true, save: '/docs/x.qel', failWrites: true }]
  ])('Save where %s keeps the window open and dirty; the next request asks again', async (_case, answers) => {
    const t = pageTestShell(answers);
    document.markDirty();
    const page = actions();
    await page.closeRequested(closeEvent());
    expect(t.commands()).not.toContain('plugin:window|destroy');
    expect(state().isDirty).toBe(true);
    await page.closeRequested(closeEvent());
    expect(t.commands().filter((c) => c === 'plugin:dialog|ask')).toHaveLength(2);
  });
});
