// Timers around the phases of the diagram toolkit's import, installed into a page. Each timer
// counts its own time only, less that of the timed calls inside it.

export const PHASES = [
  ['parse', 'parsing the XML'],
  ['walk', 'import walk (diagram interchange, the rest)'],
  ['create', 'element creation'],
  ['add', 'adding to the canvas (registry, events)'],
  ['groups', 'element groups (create, clear, place)'],
  ['shapes', 'drawing shapes (less their text)'],
  ['flows', 'drawing flows (paths, markers)'],
  ['text', 'label text (layout, elements)'],
  ['measure', 'text measurement'],
  ['fit', 'the fit (and view box)'],
  ['after', 'after the toolkit (the program\'s own steps)'],
  ['frame', 'style, layout and paint: the next frame']
];

// In the page: timers around the phases of `side`'s import ("program": the program's canvas;
// "toolkit": the toolkit alone on a canvas over `box`), then `window.qelPhases(xml)`.
export function installPhases(side, box, emptyXml, done) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const settle = () => new Promise((r) => setTimeout(r, 200));
  let get;
  let importIt;
  if (side === 'program') {
    const editor = window.qelAutomation.editor;
    get = (name) => editor.getService(name);
    importIt = (xml) => editor.importXml(xml);
  } else {
    const overlay = document.createElement('div');
    overlay.style.cssText = `position:fixed;left:${box.left}px;top:${box.top}px;width:${box.width}px;height:${box.height}px;background:#fafafa;z-index:10000`;
    document.body.appendChild(overlay);
    const plain = new window.plainModelerBench.Modeler({ container: overlay });
    get = (name) => plain.get(name);
    importIt = async (xml) => {
      await plain.importXML(xml);
      plain.get('canvas').zoom('fit-viewport', 'auto');
    };
  }

  let totals = {};
  const stack = [];
  const add = (bucket, value) => (totals[bucket] = (totals[bucket] ?? 0) + value);
  function timed(target, method, bucket) {
    const original = target[method];
    target[method] = function (...args) {
      const started = performance.now();
      stack.push(0);
      try {
        return original.apply(this, args);
      } finally {
        const spent = performance.now() - started;
        add(bucket, spent - stack.pop());
        if (stack.length) stack[stack.length - 1] += spent;
      }
    };
  }
  function timedSetter(prototype, property, bucket) {
    const descriptor = Object.getOwnPropertyDescriptor(prototype, property);
    const holder = { set: (self, value) => descriptor.set.call(self, value) };
    timed(holder, 'set', bucket);
    Object.defineProperty(prototype, property, { ...descriptor, set(value) { holder.set(this, value); } });
  }

  const context = CanvasRenderingContext2D.prototype;
  timed(context, 'measureText', 'measure');
  timedSetter(context, 'font', 'measure');
  timedSetter(context, 'letterSpacing', 'measure');
  const canvas = get('canvas');
  const graphics = get('graphicsFactory');
  const textRenderer = get('textRenderer');
  timed(get('elementFactory'), 'create', 'create');
  for (const method of ['addShape', 'addConnection']) timed(canvas, method, 'add');
  for (const method of ['create', 'update']) timed(graphics, method, 'groups');
  timed(graphics, 'drawShape', 'shapes');
  timed(graphics, 'drawConnection', 'flows');
  for (const method of ['createText', 'getExternalLabelBounds', 'getTextAnnotationBounds', 'getDimensions']) timed(textRenderer, method, 'text');
  for (const method of ['zoom', 'viewbox']) timed(canvas, method, 'fit');
  timed(get('bpmnImporter'), 'add', 'walk');

  const eventBus = get('eventBus');
  let parseStarted = 0;
  let renderStarted = 0;
  let renderEnded = 0;
  // What these listeners return would replace the import's text or result: they return nothing.
  eventBus.on('import.parse.start', () => {
    parseStarted = performance.now();
  });
  eventBus.on('import.parse.complete', () => {
    add('parse', performance.now() - parseStarted);
  });
  let fitAtRender = 0;
  let fitInRender = 0;
  eventBus.on('import.render.start', () => {
    renderStarted = performance.now();
    fitAtRender = totals.fit ?? 0;
  });
  eventBus.on('import.render.complete', () => {
    renderEnded = performance.now();
    fitInRender = (totals.fit ?? 0) - fitAtRender;
  });

  window.qelPhases = async (xml) => {
    await settle();
    totals = {};
    const started = performance.now();
    await importIt(xml);
    const imported = performance.now();
    await frame();
    const shown = performance.now();
    // What the render phase spent outside the timed calls goes to the walk; what came after it.
    const inRender = ['walk', 'create', 'add', 'groups', 'shapes', 'flows', 'text', 'measure'].reduce((sum, key) => sum + (totals[key] ?? 0), 0);
    add('walk', renderEnded - renderStarted - inRender - fitInRender);
    const counted = Object.values(totals).reduce((a, b) => a + b, 0);
    add('after', imported - started - counted);
    totals.frame = shown - imported;
    totals.total = shown - started;
    totals.importMs = imported - started;
    const result = totals;
    await importIt(emptyXml);
    return result;
  };
  done(true);
}
