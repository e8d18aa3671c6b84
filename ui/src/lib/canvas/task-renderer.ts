import BaseRenderer from 'diagram-js/lib/draw/BaseRenderer';
import { append as svgAppend, attr as svgAttr, create as svgCreate } from 'tiny-svg';
import type { TypeLookups } from '$lib/types/type-registry';
import { shownAddress } from '$lib/fields/picture-urls';
import { isWebAddress, loadPicture, pictureState, type PictureState } from '$lib/fields/picture-loads';
import { taskCaptions } from './task-caption';
import { resolveTaskLook } from './task-look';

const PRIORITY = 1500;
const CORNER_RADIUS = 10;
const PLACEHOLDER_COLOUR = '#cbd5e1';

const OWN_DRAWING = {
  image: 'data-qel-img',
  clip: 'data-qel-img-clip',
  placeholder: 'data-qel-img-placeholder',
  failed: 'data-qel-img-failed'
} as const;

/* eslint-disable @typescript-eslint/no-explicit-any */
type Shape = any;

function defsOf(group: SVGElement): SVGElement {
  const existing = Array.from(group.children).find((child) => child.tagName.toLowerCase() === 'defs');
  if (existing) return existing as SVGElement;
  const defs = svgCreate('defs');
  group.insertBefore(defs, group.firstChild);
  return defs;
}

function drawPicture(group: SVGElement, shape: Shape, source: string): void {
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

function drawPlaceholder(group: SVGElement, shape: Shape, failure?: PictureState & { kind: 'failed' }): void {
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
  if (failure) drawFailure(placeholder, shape, failure);
  svgAppend(group, placeholder);
}

// Under the symbol, why the picture is not shown; the whole message as the tooltip.
function drawFailure(placeholder: SVGElement, shape: Shape, failure: { message: string; tooLarge: boolean }): void {
  svgAttr(placeholder, { [OWN_DRAWING.failed]: failure.tooLarge ? 'too-large' : 'failed' });
  const title = svgCreate('title');
  title.textContent = failure.message;
  svgAppend(placeholder, title);
  const caption = svgCreate('text', {
    x: shape.width / 2,
    y: shape.height / 2 + 20,
    'text-anchor': 'middle',
    'font-size': '10px',
    fill: '#94a3b8'
  });
  caption.textContent = failure.tooLarge ? 'Picture too large' : 'Picture not loaded';
  svgAppend(placeholder, caption);
}

/**
 * Draws every plain task in the look of its element type, on top of the toolkit's drawing. The
 * toolkit hands over an empty group each time it draws a shape, so nothing old is in the way.
 */
export default class TaskRenderer extends BaseRenderer {
  static $inject = ['config', 'eventBus', 'bpmnRenderer', 'typeLookups', 'elementRegistry'];

  private readonly eventBus: any;
  private readonly captions = taskCaptions();
  /** The look each task was last drawn in, to tell which ones a change of the types leaves stale. */
  private readonly drawnLooks = new WeakMap<object, string>();

  constructor(
    _config: unknown,
    eventBus: any,
    private readonly bpmnRenderer: any,
    private readonly lookups: TypeLookups,
    private readonly elements: any
  ) {
    super(eventBus, PRIORITY);
    this.eventBus = eventBus;
  }

  canRender(element: Shape): boolean {
    return element.type === 'bpmn:Task';
  }

  /** Whether the task would be drawn otherwise now than when it was drawn last. */
  isStale(shape: Shape): boolean {
    const drawn = this.drawnLooks.get(shape);
    return drawn !== undefined && drawn !== JSON.stringify(resolveTaskLook(shape.businessObject, this.lookups));
  }

  drawShape(group: SVGElement, shape: Shape): SVGElement {
    const look = resolveTaskLook(shape.businessObject, this.lookups);
    this.drawnLooks.set(shape, JSON.stringify(look));
    // The task's body: the toolkit returns it. The type's colours win over the diagram's own.
    const drawn = this.bpmnRenderer.drawShape(group, shape);
    svgAttr(drawn, { fill: look.fill, stroke: look.stroke, 'stroke-width': 2 });
    if (look.isImage) {
      const source = shape.businessObject?.imageSource;
      if (typeof source === 'string' && source !== '') this.drawSource(group, shape, source);
      else drawPlaceholder(group, shape);
    } else {
      this.captions.draw(group, look.icon, look.name);
    }
    return drawn;
  }

  // A web address is shown once the shell has brought its picture; until then the placeholder.
  private drawSource(group: SVGElement, shape: Shape, source: string): void {
    if (!isWebAddress(source)) return drawPicture(group, shape, shownAddress(source));
    const state = pictureState(source);
    if (state?.kind === 'shown') return drawPicture(group, shape, state.address);
    drawPlaceholder(group, shape, state?.kind === 'failed' ? state : undefined);
    if (state?.kind !== 'failed') loadPicture(source).then(() => this.drawAgain(shape, source));
  }

  private drawAgain(shape: Shape, source: string): void {
    const current = this.elements.get(shape.id) === shape && shape.businessObject?.imageSource === source;
    // A load that was let go for newer ones is not started again from here.
    if (current && pictureState(source)) this.eventBus.fire('element.changed', { element: shape });
  }

  getShapePath(shape: Shape): string {
    return this.bpmnRenderer.getShapePath(shape);
  }
}
