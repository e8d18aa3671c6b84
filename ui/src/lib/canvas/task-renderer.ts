import BaseRenderer from 'diagram-js/lib/draw/BaseRenderer';
import { append as svgAppend, attr as svgAttr, create as svgCreate, remove as svgRemove } from 'tiny-svg';
import type { TypeLookups } from '$lib/types/type-registry';
import { resolveTaskLook } from './task-look';

const PRIORITY = 1500;
const TEXT_COLOUR = '#94a3b8';
const FONT_FAMILY = '-apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif';
const CORNER_RADIUS = 10;
const PLACEHOLDER_COLOUR = '#cbd5e1';

const OWN_DRAWING = {
  icon: 'data-qel-icon',
  label: 'data-qel-label',
  image: 'data-qel-img',
  clip: 'data-qel-img-clip',
  placeholder: 'data-qel-img-placeholder'
} as const;

/* eslint-disable @typescript-eslint/no-explicit-any */
type Shape = any;

function removeOwn(group: SVGElement, ...marks: (keyof typeof OWN_DRAWING)[]): void {
  for (const mark of marks) {
    group.querySelectorAll(`[${OWN_DRAWING[mark]}]`).forEach((node) => svgRemove(node as SVGElement));
  }
}

function text(content: string, x: number, y: number, fontSize: string, mark: string): SVGElement {
  const node = svgCreate('text', {
    x,
    y,
    fill: TEXT_COLOUR,
    'font-family': FONT_FAMILY,
    'font-size': fontSize,
    'pointer-events': 'none',
    [mark]: '1'
  });
  node.textContent = content;
  return node;
}

function defsOf(group: SVGElement): SVGElement {
  const existing = Array.from(group.children).find((child) => child.tagName.toLowerCase() === 'defs');
  if (existing) return existing as SVGElement;
  const defs = svgCreate('defs');
  group.insertBefore(defs, group.firstChild);
  return defs;
}

function drawPicture(group: SVGElement, shape: Shape, source: string): void {
  removeOwn(group, 'image', 'clip', 'placeholder');
  const clipId = `qel-img-clip-${shape.id}`;
  const clip = svgCreate('clipPath', { id: clipId, [OWN_DRAWING.clip]: '1' });
  svgAppend(clip, svgCreate('rect', { x: 0, y: 0, width: shape.width, height: shape.height, rx: CORNER_RADIUS, ry: CORNER_RADIUS }));
  svgAppend(defsOf(group), clip);
  svgAppend(
    group,
    svgCreate('image', {
      x: 0,
      y: 0,
      width: shape.width,
      height: shape.height,
      href: source,
      preserveAspectRatio: 'xMidYMid slice',
      'clip-path': `url("#${CSS.escape(clipId)}")`,
      'pointer-events': 'none',
      [OWN_DRAWING.image]: '1'
    })
  );
}

function drawPlaceholder(group: SVGElement, shape: Shape): void {
  removeOwn(group, 'image', 'clip', 'placeholder');
  const placeholder = svgCreate('g', { [OWN_DRAWING.placeholder]: '1', 'pointer-events': 'none' });
  svgAppend(
    placeholder,
    svgCreate('rect', {
      x: 6,
      y: 6,
      width: shape.width - 12,
      height: shape.height - 12,
      rx: 3,
      ry: 3,
      fill: 'none',
      stroke: PLACEHOLDER_COLOUR,
      'stroke-width': 1.5,
      'stroke-dasharray': '4 3'
    })
  );
  const symbol = svgCreate('text', {
    x: shape.width / 2,
    y: shape.height / 2 + 5,
    'text-anchor': 'middle',
    'font-size': '22px',
    fill: PLACEHOLDER_COLOUR
  });
  symbol.textContent = '\u{1F5BC}';
  svgAppend(placeholder, symbol);
  svgAppend(group, placeholder);
}

/** Draws every plain task in the look of its element type, on top of the toolkit's drawing. */
export default class TaskRenderer extends BaseRenderer {
  static $inject = ['config', 'eventBus', 'bpmnRenderer', 'typeLookups'];

  constructor(
    _config: unknown,
    eventBus: any,
    private readonly bpmnRenderer: any,
    private readonly lookups: TypeLookups
  ) {
    super(eventBus, PRIORITY);
  }

  canRender(element: Shape): boolean {
    return element.type === 'bpmn:Task';
  }

  drawShape(group: SVGElement, shape: Shape): SVGElement {
    const drawn = this.bpmnRenderer.drawShape(group, shape);
    const look = resolveTaskLook(shape.businessObject, this.lookups);

    const body = group.querySelector('rect');
    if (body) svgAttr(body as SVGElement, { fill: look.fill, stroke: look.stroke, 'stroke-width': 2 });

    if (look.isImage) {
      removeOwn(group, 'icon', 'label');
      const source = shape.businessObject?.imageSource;
      if (typeof source === 'string' && source !== '') drawPicture(group, shape, source);
      else drawPlaceholder(group, shape);
      return drawn;
    }

    removeOwn(group, 'image', 'clip', 'placeholder', 'icon', 'label');
    svgAppend(group, text(look.icon, 7, 17, '12px', OWN_DRAWING.icon));
    svgAppend(group, text(look.name, 21, 17, '10px', OWN_DRAWING.label));
    return drawn;
  }

  getShapePath(shape: Shape): string {
    return this.bpmnRenderer.getShapePath(shape);
  }
}
