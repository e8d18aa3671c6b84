import { afterEach, describe, expect, test, vi } from 'vitest';
import { canvasModeler, captionShown, contextType, diagramXml, imageType, lookupsOver, plainTaskType } from '../../../tests/canvas/canvas-fixture';
import type { TypeLookups } from '$lib/types/type-registry';
import { forgetPictures, loadPicture } from '$lib/fields/picture-loads';
import { installFakeShell, type FakeHandler } from '$lib/shell/fake-shell';

/* eslint-disable @typescript-eslint/no-explicit-any */
let modeler: any;
afterEach(() => modeler?.destroy());

async function draw(xml: string, lookups: TypeLookups) {
  modeler = canvasModeler(lookups);
  await modeler.importXML(xml);
  const elements = modeler.get('elementRegistry');
  return (id: string) => elements.getGraphics(id).querySelector('.djs-visual') as SVGGElement;
}

/** tiny-svg writes presentation attributes as style properties. */
const paint = (node: Element, name: string) =>
  (node as SVGElement).style.getPropertyValue(name) || node.getAttribute(name);

/** The way the style sheet reports a colour written as "#rrggbb". */
function rgb(hex: string): string {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
}

async function ownLook(group: SVGGElement) {
  const body = group.querySelector('rect')!;
  const caption = captionShown(group);
  return {
    fill: paint(body, 'fill'),
    stroke: paint(body, 'stroke'),
    strokeWidth: paint(body, 'stroke-width'),
    icon: caption?.icon,
    label: caption?.name
  };
}

const registry = lookupsOver([plainTaskType, contextType, imageType]);

describe('a plain task is drawn in its type look', () => {
  test.each([
    ['no step type, catalogue registered', '', registry, ['#f8fafc', '#64748b', '\u25A1', 'Task']],
    ['no step type, empty registry', '', lookupsOver([]), ['#F8FAFC', '#64748B', '\u25A1', 'Task']],
    ['a step type nobody registered', 'deleted-user-type', registry, ['#f8fafc', '#64748b', '\u25A1', 'Task']],
    ['a registered step type', 'context', registry, ['#eff6ff', '#3b82f6', '\u{1F4C4}', 'Context']],
    [
      'a lookup that throws',
      'context',
      { getByStepType: () => { throw new Error('broken'); }, getByBpmnTypeAndEvent: () => plainTaskType },
      ['#F8FAFC', '#64748B', '\u25A1', 'Task']
    ]
  ])('%s', async (_case, stepType, lookups, [fill, stroke, icon, name]) => {
    const graphics = await draw(diagramXml([{ id: 'T', stepType: stepType || undefined }]), lookups as TypeLookups);
    expect(await ownLook(graphics('T'))).toEqual({
      fill: rgb(fill),
      stroke: rgb(stroke),
      strokeWidth: '2px',
      icon: [icon, '7', '17', '12px'],
      label: [name, '21', '17', '10px']
    });
    const caption = captionShown(graphics('T'))!;
    expect(caption.fill).toBe('#94a3b8');
    expect(caption.inLabel).toBe(true);
  });

  test('the caption adds no node of its own: its runs follow the label in the label text, as written', async () => {
    const odd = { ...contextType, name: 'A <b> & "c"\u0007', stepType: 'odd' };
    const xml = diagramXml([{ id: 'A', stepType: 'odd', attrs: 'name="Draft the answer"' }, { id: 'B', stepType: 'odd' }]);
    const graphics = await draw(xml, lookupsOver([plainTaskType, contextType, odd]));
    for (const id of ['A', 'B']) {
      const group = graphics(id);
      expect([...group.children].map((node) => node.tagName)).toEqual(['rect', 'text']);
      expect(captionShown(group)!.name[0]).toBe('A <b> & "c"\u0007');
    }
    const label = graphics('A').querySelector('text')!;
    const runs = [...label.children].map((run) => [run.textContent, run.hasAttribute('data-qel-caption')]);
    expect(runs.at(-2)).toEqual(['\u{1F4C4}', true]);
    expect(runs.at(-1)).toEqual(['A <b> & "c"\u0007', true]);
    expect(runs.slice(0, -2).map(([text]) => text).join(' ')).toBe('Draft the answer');
    expect(runs.slice(0, -2).every(([, marked]) => !marked)).toBe(true);
    // Drawn again on a rename: the caption once, after the new label.
    modeler.get('modeling').updateLabel(modeler.get('elementRegistry').get('A'), 'Short');
    expect([...graphics('A').querySelector('text')!.children].map((run) => run.textContent)).toEqual(['Short', '\u{1F4C4}', 'A <b> & "c"\u0007']);
  });

  test('two canvases in one page each show their own looks', async () => {
    const first = await draw(diagramXml([{ id: 'T', stepType: 'context' }]), registry);
    const firstModeler = modeler;
    const renamed = { ...contextType, name: 'Renamed', icon: 'R' };
    const second = await draw(diagramXml([{ id: 'T', stepType: 'context' }]), lookupsOver([plainTaskType, renamed]));
    try {
      expect([captionShown(first('T'))!.name[0], captionShown(second('T'))!.name[0]]).toEqual(['Context', 'Renamed']);
    } finally {
      firstModeler.destroy();
    }
  });

  test('colours of the diagram information do not reach the body', async () => {
    const xml = diagramXml([{ id: 'T' }])
      .replace('xmlns:qel', 'xmlns:bioc="http://bpmn.io/schema/bpmn/biocolor/1.0" xmlns:qel')
      .replace('<bpmndi:BPMNShape id="T_di"', '<bpmndi:BPMNShape bioc:fill="#ff0000" bioc:stroke="#00ff00" id="T_di"');
    const graphics = await draw(xml, registry);
    expect(await ownLook(graphics('T'))).toMatchObject({ fill: rgb('#f8fafc'), stroke: rgb('#64748b') });
  });
});

describe('image tasks', () => {
  test('without a source: the dashed placeholder and no icon or name', async () => {
    const graphics = await draw(diagramXml([{ id: 'I', stepType: 'image', width: 120, height: 90 }]), registry);
    const group = graphics('I');
    expect(group.querySelector('[data-qel-caption], [data-qel-img]')).toBeNull();
    const placeholder = group.querySelector('[data-qel-img-placeholder]')!;
    expect(paint(placeholder, 'pointer-events')).toBe('none');
    const frame = placeholder.querySelector('rect')!;
    expect(['x', 'y', 'width', 'height', 'rx', 'stroke', 'stroke-dasharray', 'fill'].map((a) => paint(frame, a))).toEqual(
      ['6', '6', '108', '78', '3', rgb('#cbd5e1'), '4 3', 'none']
    );
    const symbol = placeholder.querySelector('text')!;
    expect([symbol.textContent, symbol.getAttribute('x'), symbol.getAttribute('y'), paint(symbol, 'font-size')]).toEqual(
      ['\u{1F5BC}', '60', '50', '22px']
    );
    expect(group.lastElementChild).toBe(placeholder);
  });

  test('a source set later replaces the placeholder with a clipped picture that covers the task', async () => {
    const graphics = await draw(diagramXml([{ id: 'I', stepType: 'image', width: 120, height: 90 }]), registry);
    const element = modeler.get('elementRegistry').get('I');
    modeler.get('modeling').updateProperties(element, { imageSource: 'data:image/png;base64,AAAA' });

    const group = graphics('I');
    expect(group.querySelector('[data-qel-img-placeholder], [data-qel-caption]')).toBeNull();
    const image = group.querySelector('image[data-qel-img]')!;
    expect(image.getAttribute('href')).toBe('data:image/png;base64,AAAA');
    expect(image.getAttribute('preserveAspectRatio')).toBe('xMidYMid slice');
    expect([image.getAttribute('width'), image.getAttribute('height'), paint(image, 'pointer-events')]).toEqual(['120', '90', 'none']);
    expect(group.lastElementChild).toBe(image);

    const clip = group.querySelector('defs > clipPath[data-qel-img-clip]')!;
    expect(clip.id).toBe('qel-img-clip-I');
    expect(paint(image, 'clip-path')).toBe('url("#qel-img-clip-I")');
    expect(['rx', 'ry', 'width', 'height'].map((a) => clip.querySelector('rect')!.getAttribute(a))).toEqual(['10', '10', '120', '90']);
    expect(group.firstElementChild?.tagName).toBe('defs');
  });
});

describe('image tasks with a web address', () => {
  afterEach(() => {
    forgetPictures();
    vi.unstubAllGlobals();
  });

  /** The shell's download answers `reply` for every address, and counts the downloads. */
  function shellAnswering(reply: FakeHandler) {
    const shell = installFakeShell({ download_address: reply, cancel_download: () => null });
    vi.stubGlobal('fetch', shell.fetch);
    return () => shell.calls.filter((call) => call.command === 'download_address');
  }

  async function drawnWith(source: string) {
    const graphics = await draw(diagramXml([{ id: 'I', stepType: 'image', width: 120, height: 90 }]), registry);
    modeler.get('modeling').updateProperties(modeler.get('elementRegistry').get('I'), { imageSource: source });
    return () => graphics('I');
  }

  test.each([
    ['a picture over the cap', { failure: 'too_large', limit: 16 * 1024 * 1024 }, 'too-large', 'Picture too large', 'This picture is larger than 16 MiB. Choose a smaller one.'],
    ['a server that does not answer', { failure: 'no_answer' }, 'failed', 'Picture not loaded', 'Could not load the picture: no server answered at this address. Check the address and your connection.']
  ])('%s: the placeholder says why, its tooltip the whole message', async (_case, failure, kind, caption, message) => {
    const downloads = shellAnswering(() => failure);
    const group = await drawnWith('http://pictures.example/endless.png');
    await vi.waitFor(() => expect(group().querySelector('[data-qel-img-failed]')).not.toBeNull());
    const placeholder = group().querySelector('[data-qel-img-placeholder]')!;
    expect(placeholder.getAttribute('data-qel-img-failed')).toBe(kind);
    expect([...placeholder.querySelectorAll('text')].map((t) => t.textContent)).toEqual(['\u{1F5BC}', caption]);
    expect(placeholder.querySelector('title')!.textContent).toBe(message);
    expect(group().querySelector('image')).toBeNull();
    expect(downloads()[0].args).toMatchObject({ url: 'http://pictures.example/endless.png', limit: 16 * 1024 * 1024, seconds: 30 });
  });

  test('the web view never loads the address itself: the picture shows from the bytes the shell brought, loaded once', async () => {
    const downloads = shellAnswering(() => new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
    const group = await drawnWith('https://pictures.example/a.png');
    expect(group().querySelector('[data-qel-img-placeholder]')).not.toBeNull();
    await vi.waitFor(() => expect(group().querySelector('image[data-qel-img]')).not.toBeNull());
    expect(group().querySelector('image')!.getAttribute('href')).toMatch(/^blob:/);
    modeler.get('modeling').moveElements([modeler.get('elementRegistry').get('I')], { x: 10, y: 0 });
    expect(group().querySelector('image')!.getAttribute('href')).toMatch(/^blob:/);
    expect(downloads()).toHaveLength(1);
  });

  test('a load that the field started first still brings the picture to the task', async () => {
    let finish: (bytes: Uint8Array) => void = () => {};
    shellAnswering(() => new Promise((resolve) => (finish = resolve)));
    const loading = loadPicture('https://pictures.example/b.png');
    const group = await drawnWith('https://pictures.example/b.png');
    expect(group().querySelector('[data-qel-img-placeholder]')).not.toBeNull();
    finish(new Uint8Array([0x47, 0x49, 0x46]));
    await loading;
    await vi.waitFor(() => expect(group().querySelector('image[data-qel-img]')?.getAttribute('href')).toMatch(/^blob:/));
  });
});

test('other task kinds keep the toolkit look', async () => {
  const graphics = await draw(diagramXml([{ id: 'U', type: 'userTask' }]), registry);
  const group = graphics('U');
  expect(group.querySelector('[data-qel-caption]')).toBeNull();
  expect(paint(group.querySelector('rect')!, 'fill')).not.toBe(rgb('#f8fafc'));
});
