/* eslint-disable @typescript-eslint/no-explicit-any */
// jsdom has no SVG geometry. The little that the diagram toolkit asks for, kept in step with
// the `transform` attribute; bounding boxes are empty unless a test sets its own.
class Matrix {
  constructor(public a = 1, public b = 0, public c = 0, public d = 1, public e = 0, public f = 0) {}
  multiply(m: Matrix): Matrix {
    return new Matrix(
      this.a * m.a + this.c * m.b,
      this.b * m.a + this.d * m.b,
      this.a * m.c + this.c * m.d,
      this.b * m.c + this.d * m.d,
      this.a * m.e + this.c * m.f + this.e,
      this.b * m.e + this.d * m.f + this.f
    );
  }
  inverse(): Matrix {
    const det = this.a * this.d - this.b * this.c;
    return new Matrix(this.d / det, -this.b / det, -this.c / det, this.a / det,
      (this.c * this.f - this.d * this.e) / det, (this.b * this.e - this.a * this.f) / det);
  }
  translate(x: number, y: number): Matrix {
    return this.multiply(new Matrix(1, 0, 0, 1, x, y));
  }
  scale(s: number): Matrix {
    return this.multiply(new Matrix(s, 0, 0, s, 0, 0));
  }
  toString(): string {
    return `matrix(${this.a},${this.b},${this.c},${this.d},${this.e},${this.f})`;
  }
}

class Transform {
  type = 1;
  matrix = new Matrix();
  setMatrix(m: Matrix) { this.matrix = m; }
  setTranslate(x: number, y: number) { this.matrix = new Matrix(1, 0, 0, 1, x, y); }
  setScale(x: number, y: number) { this.matrix = new Matrix(x, 0, 0, y, 0, 0); }
  setRotate(angle: number) {
    const r = (angle * Math.PI) / 180;
    this.matrix = new Matrix(Math.cos(r), Math.sin(r), -Math.sin(r), Math.cos(r), 0, 0);
  }
}

function parse(text: string | null): Matrix[] {
  const found: Matrix[] = [];
  for (const [, name, args] of (text ?? '').matchAll(/(\w+)\s*\(([^)]*)\)/g)) {
    const n = args.split(/[\s,]+/).filter(Boolean).map(Number);
    if (name === 'matrix') found.push(new Matrix(...n));
    else if (name === 'translate') found.push(new Matrix(1, 0, 0, 1, n[0], n[1] ?? 0));
    else if (name === 'scale') found.push(new Matrix(n[0], 0, 0, n[1] ?? n[0], 0, 0));
    else if (name === 'rotate') { const t = new Transform(); t.setRotate(n[0]); found.push(t.matrix); }
  }
  return found;
}

class TransformList {
  constructor(private readonly node: Element) {}
  private get items(): Matrix[] { return parse(this.node.getAttribute('transform')); }
  private write(items: Matrix[]): void {
    if (items.length) this.node.setAttribute('transform', items.join(' '));
    else this.node.removeAttribute('transform');
  }
  get numberOfItems() { return this.items.length; }
  getItem(i: number) { const t = new Transform(); t.setMatrix(this.items[i]); return t; }
  clear() { this.write([]); }
  appendItem(t: Transform) { this.write([...this.items, t.matrix]); return t; }
  initialize(t: Transform) { this.write([t.matrix]); return t; }
  consolidate() {
    const items = this.items;
    if (!items.length) return null;
    const t = new Transform();
    t.setMatrix(items.reduce((acc, m) => acc.multiply(m), new Matrix()));
    this.write([t.matrix]);
    return t;
  }
  createSVGTransformFromMatrix(m: Matrix) { const t = new Transform(); t.setMatrix(m); return t; }
}

function ownMatrix(node: Element): Matrix {
  return parse(node.getAttribute('transform')).reduce((acc, m) => acc.multiply(m), new Matrix());
}

export function installSvgShims(): void {
  const global = globalThis as any;
  const proto = window.SVGElement.prototype as any;
  global.SVGMatrix ??= Matrix;
  global.CSS ??= {};
  global.CSS.escape ??= (s: string) => String(s).replace(/[^a-zA-Z0-9_-]/g, (c) => `\\${c}`);
  proto.getBBox ??= function () { return { x: 0, y: 0, width: 0, height: 0 }; };
  proto.getCTM ??= function (this: Element) { return ownMatrix(this); };
  proto.getScreenCTM ??= function (this: Element) { return ownMatrix(this); };
  proto.createSVGMatrix ??= function () { return new Matrix(); };
  proto.createSVGTransform ??= function () { return new Transform(); };
  proto.createSVGTransformFromMatrix ??= function (m: Matrix) { const t = new Transform(); t.setMatrix(m); return t; };
  proto.createSVGPoint ??= function () {
    return {
      x: 0,
      y: 0,
      matrixTransform(m: Matrix) { return { x: m.a * this.x + m.c * this.y + m.e, y: m.b * this.x + m.d * this.y + m.f }; }
    };
  };
  proto.getComputedTextLength ??= function () { return 0; };
  if (!Object.getOwnPropertyDescriptor(proto, 'transform')) {
    Object.defineProperty(proto, 'transform', {
      get(this: Element) { return { baseVal: new TransformList(this) }; }
    });
  }
}
