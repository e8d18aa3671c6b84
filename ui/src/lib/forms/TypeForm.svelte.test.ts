import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import { flushPendingEdits } from '$lib/app/pending-edits';
import type { TypeDefinition, FormField } from '$lib/types/type-definition';
import { builtin, choose, diagram, openModeler, render, typeInto, type TestModeler, warmUpModeler, WARM_UP_TIMEOUT } from '../../../tests/forms/modeler-fixture';
import TypeForm from './TypeForm.svelte';

beforeAll(warmUpModeler, WARM_UP_TIMEOUT);
// Each test makes a real modeler, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const platform = vi.hoisted(() => ({
  open: async (): Promise<string | null> => null,
  readFileAtMost: async (): Promise<Blob | null> => new Blob([])
}));
vi.mock('$lib/fields/image-platform', () => ({ shellImagePlatform: platform }));

let m: TestModeler | undefined;
const forms: { unmount(): void }[] = [];
afterEach(() => {
  flushPendingEdits();
  forms.splice(0).forEach((f) => f.unmount());
  vi.useRealTimers();
  m?.destroy();
  m = undefined;
});

function typeWith(form: FormField[]): TypeDefinition {
  return { ...builtin('Task'), id: 'test-type', stepType: 'test', form };
}

async function formFor(body: string, ids: string[], typeDef: TypeDefinition, id = ids[0], readonly = false) {
  m = await openModeler(diagram(body, ids));
  vi.useFakeTimers();
  const form = render(TypeForm, { element: m.element(id), editor: m.editor, typeDef, readonly });
  forms.push(form);
  return form;
}

const box = (form: ReturnType<typeof render>, label: string) => form.query<HTMLInputElement>(`[id="${label}"]`)!;
const pause = () => {
  vi.advanceTimersByTime(300);
  flushSync();
};
const undoSteps = () => new Set(m!.get('commandStack')._stack.map((action: { id: number }) => action.id)).size;

describe('writes', () => {
  test('each pause in typing is one command on the element the form was made for', async () => {
    const form = await formFor('<bpmn:task id="A" qel:stepType="context"/><bpmn:task id="B" qel:stepType="context"/>', ['A', 'B'], builtin('Context'));
    typeInto(box(form, 'Content'), 'fi');
    vi.advanceTimersByTime(200);
    typeInto(box(form, 'Content'), 'first');
    vi.advanceTimersByTime(299);
    expect(m!.bo('A').content).toBeUndefined();
    pause();
    expect(m!.bo('A').content).toBe('first');
    expect(undoSteps()).toBe(1);
  });

  test('a write still goes to the edited element after the selection moved on', async () => {
    const context = builtin('Context');
    const form = await formFor('<bpmn:task id="A" qel:stepType="context"/><bpmn:task id="B" qel:stepType="context" name="Bee"/>', ['A', 'B'], context);
    typeInto(box(form, 'Name'), 'Typed for A');
    form.unmount();
    forms.splice(0);
    forms.push(render(TypeForm, { element: m!.element('B'), editor: m!.editor, typeDef: context }));
    pause();
    expect(m!.bo('A').name).toBe('Typed for A');
    expect(m!.bo('B').name).toBe('Bee');
  });

  test('an emptied text field removes its attribute', async () => {
    const form = await formFor('<bpmn:task id="A" name="Named" notes="n"/>', ['A'], builtin('Task'));
    typeInto(box(form, 'Name'), '');
    pause();
    expect(m!.bo('A').name).toBeUndefined();
    expect(m!.bo('A').notes).toBe('n');
    expect(await m!.xml()).not.toContain('name="Named"');
  });

  test('text is stored exactly as entered', async () => {
    const form = await formFor('<bpmn:task id="A"/>', ['A'], builtin('Task'));
    typeInto(box(form, 'Description'), '  two\nlines  ');
    pause();
    expect(m!.bo('A').notes).toBe('  two\nlines  ');
  });

  test('the page flush writes a waiting edit at once', async () => {
    const form = await formFor('<bpmn:task id="A"/>', ['A'], builtin('Task'));
    typeInto(box(form, 'Name'), 'Now');
    flushPendingEdits();
    expect(m!.bo('A').name).toBe('Now');
    pause();
    expect(undoSteps()).toBe(1);
  });

  test('a write whose element left the diagram (another document was opened) is dropped', async () => {
    const form = await formFor('<bpmn:task id="A" name="Old A"/>', ['A'], builtin('Task'));
    typeInto(box(form, 'Name'), 'Late');
    vi.useRealTimers();
    await m!.modeler.importXML(diagram('<bpmn:task id="A" name="New A"/>', ['A']));
    expect(() => flushPendingEdits()).not.toThrow();
    expect(m!.bo('A').name).toBe('New A');
    expect(undoSteps()).toBe(0);
  });

  test('a "list" field shows nothing and its attribute survives the other fields\' writes', async () => {
    const typeDef = typeWith([
      { key: 'name', label: 'Name', type: 'text' },
      { key: 'items', label: 'Items', type: 'list' }
    ]);
    const form = await formFor('<bpmn:task id="A" items="a,b"/>', ['A'], typeDef);
    expect(form.queryAll('.field').length).toBe(1);
    typeInto(box(form, 'Name'), 'x');
    pause();
    expect(await m!.xml()).toContain('items="a,b"');
  });
});

describe('values changed elsewhere', () => {
  test('a label edited on the canvas shows, and the next write leaves it alone', async () => {
    const form = await formFor('<bpmn:task id="A" name="Before"/>', ['A'], builtin('Task'));
    m!.get('modeling').updateLabel(m!.element('A'), 'From canvas');
    flushSync();
    expect(box(form, 'Name').value).toBe('From canvas');
    typeInto(box(form, 'Description'), 'notes');
    pause();
    expect(m!.bo('A').name).toBe('From canvas');
  });

  test('undo shows the element\'s earlier values', async () => {
    const form = await formFor('<bpmn:task id="A" name="One"/>', ['A'], builtin('Task'));
    typeInto(box(form, 'Name'), 'Two');
    pause();
    m!.undo();
    flushSync();
    expect(box(form, 'Name').value).toBe('One');
    typeInto(box(form, 'Description'), 'd');
    pause();
    expect(m!.bo('A').name).toBe('One');
  });

  test('a field with an edit not yet written keeps it when another command comes in', async () => {
    const form = await formFor('<bpmn:task id="A" name="One"/><bpmn:task id="B"/>', ['A', 'B'], builtin('Task'));
    typeInto(box(form, 'Name'), 'Typing');
    m!.get('modeling').updateProperties(m!.element('B'), { name: 'Other' });
    flushSync();
    expect(box(form, 'Name').value).toBe('Typing');
    pause();
    expect(m!.bo('A').name).toBe('Typing');
  });
});

describe('number fields', () => {
  const typeDef = typeWith([{ key: 'target', label: 'Target', type: 'number', min: 0, max: 10 }]);

  test.each([
    ['emptied', '', '4'],
    ['a lone sign', '-', '4'],
    ['2.5', '2.5', 2.5],
    ['below min', '-3', -3],
    ['above max', '11', 11]
  ])('%s stores %j', async (_, typed, stored) => {
    const form = await formFor('<bpmn:task id="A" target="4"/>', ['A'], typeDef);
    expect(box(form, 'Target').value).toBe('4');
    typeInto(box(form, 'Target'), typed);
    pause();
    expect(m!.bo('A').get('target')).toBe(stored);
  });

  test('a stored non-number shows an empty box and stays until a number is entered', async () => {
    const form = await formFor('<bpmn:task id="A" target="lots"/>', ['A'], typeDef);
    expect(box(form, 'Target').value).toBe('');
    typeInto(box(form, 'Target'), '');
    pause();
    expect(m!.bo('A').get('target')).toBe('lots');
    typeInto(box(form, 'Target'), '7');
    pause();
    expect(await m!.xml()).toContain('target="7"');
  });
});

describe('switches, lists and sliders', () => {
  const typeDef = typeWith([
    { key: 'done', label: 'Done', type: 'boolean' },
    { key: 'level', label: 'Level', type: 'select', options: [{ value: 'low', label: 'Low' }, { value: 'high', label: 'High' }] },
    { key: 'empty', label: 'Empty', type: 'select' },
    { key: 'model', label: 'Model', type: 'model-selector' },
    { key: 'temperature', label: 'Temperature', type: 'range', min: 0, max: 2, step: 0.1 }
  ]);

  test.each([
    ['"false"', 'done="false"', false, true],
    ['"true"', 'done="true"', true, false],
    ['other text', 'done="yes"', false, true],
    ['none', '', false, true]
  ])('a switch stored as %s shows on=%j and a click writes %j', async (_, attrs, on, written) => {
    const form = await formFor(`<bpmn:task id="A" ${attrs}/>`, ['A'], typeDef);
    const toggle = form.query('.toggle')!;
    expect(toggle.getAttribute('role')).toBe('switch');
    expect(toggle.getAttribute('aria-label')).toBe('Done');
    expect(toggle.getAttribute('aria-checked')).toBe(String(on));
    expect(toggle.classList.contains('on')).toBe(on);
    toggle.click();
    flushSync();
    expect(toggle.getAttribute('aria-checked')).toBe(String(written));
    pause();
    expect(await m!.xml()).toContain(`done="${written}"`);
  });

  test('a list whose stored value is none of its options shows no choice and keeps the value', async () => {
    const form = await formFor('<bpmn:task id="A" level="medium"/>', ['A'], typeDef);
    const level = box(form, 'Level') as unknown as HTMLSelectElement;
    expect(level.selectedIndex).toBe(-1);
    expect(form.query<HTMLSelectElement>('[id="Empty"]')!.options.length).toBe(0);
    form.query('.toggle')!.click();
    pause();
    expect(m!.bo('A').get('level')).toBe('medium');
    choose(level, 'high');
    pause();
    expect(m!.bo('A').get('level')).toBe('high');
  });

  test('the model list starts with "— inherit default —", which removes the attribute', async () => {
    const form = await formFor('<bpmn:task id="A" model="gpt-4o"/>', ['A'], typeDef);
    const model = form.query<HTMLSelectElement>('#model-select')!;
    expect([...model.options].slice(0, 2).map((o) => o.text)).toEqual(['— inherit default —', 'GPT-4o']);
    expect(model.options.length).toBe(11);
    expect(model.value).toBe('gpt-4o');
    choose(model, '');
    pause();
    expect(await m!.xml()).not.toContain('model=');
  });

  test('a slider shows its value beside the label and writes the number it is moved to', async () => {
    const form = await formFor('<bpmn:task id="A"/>', ['A'], typeDef);
    const slider = box(form, 'Temperature');
    expect(form.query('.field-value')!.textContent).toBe('');
    expect(Number(slider.value)).toBe(1);
    typeInto(slider, '0.7');
    expect(form.query('.field-value')!.textContent).toBe('0.7');
    pause();
    expect(await m!.xml()).toContain('temperature="0.7"');
  });
});

describe('a read-only form', () => {
  test('no control changes the element', async () => {
    const typeDef = typeWith([
      { key: 'name', label: 'Name', type: 'text' },
      { key: 'notes', label: 'Notes', type: 'textarea' },
      { key: 'done', label: 'Done', type: 'boolean' },
      { key: 'level', label: 'Level', type: 'select', options: [{ value: 'a', label: 'A' }] },
      { key: 'properties', label: 'Properties', type: 'key-value' },
      { key: 'imageSource', label: 'Image', type: 'image' }
    ]);
    const form = await formFor('<bpmn:task id="A" name="Fixed" imageSource="data:image/png;base64,AAAA"/>', ['A'], typeDef, 'A', true);
    const before = await m!.xml();
    expect(box(form, 'Name').readOnly).toBe(true);
    expect(box(form, 'Notes').readOnly).toBe(true);
    expect((box(form, 'Level') as unknown as HTMLSelectElement).disabled).toBe(true);
    expect(form.query<HTMLButtonElement>('.toggle')!.disabled).toBe(true);
    expect(form.queryAll('.kv-add, .kv-remove, .clear-btn, .url-input, .file-btn')).toEqual([]);
    expect(form.query('.preview')!.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    typeInto(box(form, 'Name'), 'Changed');
    form.query('.toggle')!.click();
    pause();
    flushPendingEdits();
    expect(undoSteps()).toBe(0);
    expect(await m!.xml()).toBe(before);
  });
});

describe('a stored type whose field cannot hold the element\'s text', () => {
  test('shows that field read-only and never writes it; the other fields write', async () => {
    const typeDef = typeWith([
      { key: 'name', label: 'Count', type: 'number' },
      { key: 'name', label: 'On', type: 'boolean' },
      { key: 'name', label: 'Title', type: 'text' }
    ]);
    const form = await formFor('<bpmn:task id="A" name="Kept"/>', ['A'], typeDef);
    expect(box(form, 'Count').readOnly).toBe(true);
    expect(form.query<HTMLButtonElement>('.toggle')!.disabled).toBe(true);
    typeInto(box(form, 'Count'), '42');
    form.query<HTMLButtonElement>('.toggle')!.click();
    pause();
    expect(m!.bo('A').name).toBe('Kept');
    typeInto(box(form, 'Title'), 'Renamed');
    pause();
    expect(m!.bo('A').name).toBe('Renamed');
  });
});

describe('multi-line boxes', () => {
  test.each([
    [undefined, '54px'],
    [3, '74px']
  ])('with rows %j are at least %s high', async (rows, height) => {
    const form = await formFor('<bpmn:task id="A"/>', ['A'], typeWith([{ key: 'notes', label: 'Notes', type: 'textarea', rows }]));
    expect(box(form, 'Notes').style.height).toBe(height);
  });

  test('a code field is the monospace box', async () => {
    const form = await formFor('<bpmn:task id="A"/>', ['A'], typeWith([{ key: 'code', label: 'Code', type: 'code' }]));
    expect(box(form, 'Code').classList.contains('monospace')).toBe(true);
  });
});

describe('key-value fields', () => {
  const tool = () => builtin('Tool');

  test('adding, retyping and removing a row write at once, and undo shows the earlier rows', async () => {
    const form = await formFor('<bpmn:task id="A" qel:stepType="tool"/>', ['A'], tool());
    form.query('.kv-add')!.click();
    flushSync();
    expect(await m!.xml()).toContain('<qel:property name="" type="str" />');
    typeInto(form.query<HTMLInputElement>('.kv-name')!, 'path');
    choose(form.query<HTMLSelectElement>('.kv-type')!, 'list');
    expect(await m!.xml()).toContain('<qel:property name="path" type="list" />');
    form.query('.kv-remove')!.click();
    flushSync();
    expect(await m!.xml()).not.toContain('qel:properties');
    m!.undo();
    flushSync();
    expect(form.query<HTMLInputElement>('.kv-name')!.value).toBe('path');
    expect(form.query<HTMLButtonElement>('.kv-remove')!.title).toBe('Remove');
  });
});

describe('a name typed into a key-value row', () => {
  const tool = () => builtin('Tool');
  const typeKeys = (form: ReturnType<typeof render>, text: string) => {
    const name = form.query<HTMLInputElement>('.kv-name')!;
    for (const key of text) {
      typeInto(name, name.value + key);
      vi.advanceTimersByTime(25);
      flushSync();
    }
  };
  const storedNames = () => (m!.bo('A').extensionElements?.values ?? []).flatMap((v: { values?: { name: string }[] }) => v.values ?? []).map((p: { name: string }) => p.name);

  test('costs no command per key: the whole name is one write once the user pauses', async () => {
    const form = await formFor('<bpmn:task id="A" qel:stepType="tool"/>', ['A'], tool());
    form.query('.kv-add')!.click();
    flushSync();
    const steps = undoSteps();
    typeKeys(form, 'twenty_characters_ok');
    expect(undoSteps()).toBe(steps);
    expect(storedNames()).toEqual(['']);
    pause();
    expect(storedNames()).toEqual(['twenty_characters_ok']);
    expect(undoSteps()).toBe(steps + 1);
  });

  test('the page flush writes it at once, and a change elsewhere meanwhile leaves the box as typed', async () => {
    const form = await formFor('<bpmn:task id="A" qel:stepType="tool"/><bpmn:task id="B"/>', ['A', 'B'], tool());
    form.query('.kv-add')!.click();
    flushSync();
    typeKeys(form, 'path');
    m!.get('modeling').updateProperties(m!.element('B'), { name: 'elsewhere' });
    flushSync();
    expect(form.query<HTMLInputElement>('.kv-name')!.value).toBe('path');
    flushPendingEdits();
    expect(storedNames()).toEqual(['path']);
    expect(await m!.xml()).toContain('<qel:property name="path" type="str" />');
  });

  test('removing another row while a name waits keeps the typed name', async () => {
    const form = await formFor('<bpmn:task id="A" qel:stepType="tool"><bpmn:extensionElements><qel:properties><qel:property name="old" type="int"/></qel:properties></bpmn:extensionElements></bpmn:task>', ['A'], tool());
    form.query('.kv-add')!.click();
    flushSync();
    const names = form.queryAll('.kv-name') as HTMLInputElement[];
    typeInto(names[1], 'fresh');
    (form.queryAll('.kv-remove')[0] as HTMLButtonElement).click();
    flushSync();
    expect(storedNames()).toEqual(['fresh']);
  });

  test('a read-only form writes nothing', async () => {
    const form = await formFor('<bpmn:task id="A" qel:stepType="tool"><bpmn:extensionElements><qel:properties><qel:property name="old"/></qel:properties></bpmn:extensionElements></bpmn:task>', ['A'], tool(), 'A', true);
    typeInto(form.query<HTMLInputElement>('.kv-name')!, 'changed');
    pause();
    flushPendingEdits();
    expect(storedNames()).toEqual(['old']);
  });
});

describe('image fields', () => {
  const image = () => builtin('Image');
  const waitFor = async (check: () => boolean) => {
    for (let i = 0; i < 100 && !check(); i++) {
      await vi.advanceTimersByTimeAsync(1);
      flushSync();
    }
    expect(check()).toBe(true);
  };
  const settle = async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
    flushSync();
  };

  test('a data URI shows as the preview and leaves the address box empty; removing it removes the attribute', async () => {
    const form = await formFor('<bpmn:task id="A" qel:stepType="image" imageSource="data:image/png;base64,AAAA"/>', ['A'], image());
    expect(form.query<HTMLInputElement>('.url-input')!.value).toBe('');
    expect(form.query('.preview')!.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    expect(form.query('.preview')!.getAttribute('alt')).toBe('preview');
    form.query('.clear-btn')!.click();
    flushSync();
    expect(form.query('.placeholder-text')!.textContent).toBe('No image set');
    pause();
    expect(m!.bo('A').imageSource).toBeUndefined();
  });

  test('an address is taken without surrounding blanks and shown in the box', async () => {
    const form = await formFor('<bpmn:task id="A" qel:stepType="image"/>', ['A'], image());
    typeInto(form.query<HTMLInputElement>('.url-input')!, '  https://example.org/cat.png ');
    pause();
    expect(m!.bo('A').imageSource).toBe('https://example.org/cat.png');
  });

  test('a chosen file reads "Loading…" until read, then becomes a data URI and empties the box', async () => {
    let finish: (file: Blob) => void = () => {};
    platform.open = async () => '/home/me/Logo.SVG';
    platform.readFileAtMost = () => new Promise((resolve) => (finish = resolve));
    const form = await formFor('<bpmn:task id="A" qel:stepType="image" imageSource="https://x/y.png"/>', ['A'], image());
    form.query<HTMLButtonElement>('.file-btn')!.click();
    await settle();
    expect(form.query('.file-btn')!.textContent!.trim()).toBe('Loading…');
    expect(form.query<HTMLButtonElement>('.file-btn')!.disabled).toBe(true);
    finish(new Blob(['<svg/>']));
    // The web view's file reader answers on a task of its own.
    await waitFor(() => form.query('.file-btn')!.textContent!.trim() === 'Choose local file…');
    expect(form.query<HTMLInputElement>('.url-input')!.value).toBe('');
    pause();
    expect(m!.bo('A').imageSource).toBe('data:image/svg+xml;base64,PHN2Zy8+');
  });

  test('a failed read shows its message and leaves the value; a cancelled dialog changes nothing', async () => {
    platform.open = async () => '/home/me/a.png';
    platform.readFileAtMost = () => Promise.reject(new Error('Permission denied'));
    const form = await formFor('<bpmn:task id="A" qel:stepType="image" imageSource="https://x/y.png"/>', ['A'], image());
    form.query<HTMLButtonElement>('.file-btn')!.click();
    await settle();
    expect(form.query('.field-error')!.textContent).toBe('Permission denied');
    platform.open = async () => null;
    form.query<HTMLButtonElement>('.file-btn')!.click();
    await settle();
    expect(form.query('.field-error')).toBeNull();
    pause();
    flushPendingEdits();
    expect(undoSteps()).toBe(0);
    expect(m!.bo('A').imageSource).toBe('https://x/y.png');
  });

  test('a picture over the limit is refused in the field and the value stays', async () => {
    platform.open = async () => '/home/me/huge.png';
    platform.readFileAtMost = async () => null;
    const form = await formFor('<bpmn:task id="A" qel:stepType="image" imageSource="https://x/y.png"/>', ['A'], image());
    form.query<HTMLButtonElement>('.file-btn')!.click();
    await settle();
    expect(form.query('.field-error')!.textContent).toBe('This picture is larger than 16 MiB. Choose a smaller one.');
    expect(form.query<HTMLButtonElement>('.file-btn')!.disabled).toBe(false);
    pause();
    flushPendingEdits();
    expect(m!.bo('A').imageSource).toBe('https://x/y.png');
  });
});
