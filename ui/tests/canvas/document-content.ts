// What a document holds, read straight from its text with the browser's XML parser, so that a
// round trip through the canvas can be compared with what went in: one line per element, with
// its namespace, name, id, place (the element holding it), attributes and text. Left out, as
// they change nothing a document says: namespace declarations and the prefixes chosen, the
// order of elements, attributes that hold their schema default, a number's spelling (1.0, 1),
// and the target namespace's prefix on a reference ("tns:Task_1" is "Task_1").
import { BpmnModdle } from 'bpmn-moddle';

const XSI = 'http://www.w3.org/2001/XMLSchema-instance';
const XMLNS = 'http://www.w3.org/2000/xmlns/';

/* eslint-disable @typescript-eslint/no-explicit-any */
const schema: any = new BpmnModdle();

const defaults = new Map<string, Map<string, string>>();

/** The schema defaults of a type given by namespace and XML name, e.g. the model's `boundaryEvent`. */
function defaultsOf(uri: string | null, localName: string): Map<string, string> {
  const key = `${uri}|${localName}`;
  let found = defaults.get(key);
  if (found) return found;
  found = new Map();
  const pkg = uri ? schema.getPackage(uri) : null;
  if (pkg) {
    // `tFormalExpression` (an xsi:type) and `formalExpression` (a tag) both name `FormalExpression`.
    const typePrefix: string = pkg.xml?.typePrefix ?? '';
    const next = localName.charAt(typePrefix.length);
    const bare = typePrefix && localName.startsWith(typePrefix) && next === next.toUpperCase() ? localName.slice(typePrefix.length) : localName;
    const typeName = bare[0].toUpperCase() + bare.slice(1);
    try {
      for (const p of schema.getTypeDescriptor(`${pkg.prefix}:${typeName}`).properties) {
        if (p.default !== undefined) found.set(p.name, String(p.default));
      }
    } catch {
      // an element the schema does not know as a type (a property's own tag): no defaults
    }
  }
  defaults.set(key, found);
  return found;
}

const number = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

export function documentContent(xml: string): string[] {
  const doc = new DOMParser().parseFromString(xml, 'application/xml');
  const error = doc.getElementsByTagName('parsererror')[0];
  if (error) throw new Error(`not XML: ${error.textContent}`);
  const root = doc.documentElement;
  const target = root.getAttribute('targetNamespace');

  const plain = (value: string, scope: Element) => {
    const colon = value.indexOf(':');
    if (colon > 0 && target && scope.lookupNamespaceURI(value.slice(0, colon)) === target) value = value.slice(colon + 1);
    return number.test(value) ? String(Number(value)) : value;
  };
  const typeOf = (element: Element) => {
    const xsiType = element.getAttributeNS(XSI, 'type');
    if (!xsiType) return { uri: element.namespaceURI, name: element.localName };
    const colon = xsiType.indexOf(':');
    const prefix = colon > 0 ? xsiType.slice(0, colon) : null;
    // An unprefixed type in a document without a default namespace means the model's own.
    const uri = element.lookupNamespaceURI(prefix) ?? element.namespaceURI;
    return { uri, name: xsiType.slice(colon + 1) };
  };

  const lines: string[] = [];
  const walk = (element: Element, place: string) => {
    const type = typeOf(element);
    const own = defaultsOf(type.uri, type.name);
    const id = element.getAttribute('id');
    const attributes: string[] = [];
    for (const a of Array.from(element.attributes)) {
      if (a.namespaceURI === XMLNS || a.name === 'id') continue;
      if (a.namespaceURI === XSI && a.localName === 'type') continue;
      const value = plain(a.value, element);
      if (!a.namespaceURI && own.get(a.localName) === value) continue;
      attributes.push(`${a.namespaceURI ?? ''}|${a.localName}=${JSON.stringify(value)}`);
    }
    attributes.sort();
    const text = Array.from(element.childNodes)
      .filter((n) => n.nodeType === 3 || n.nodeType === 4)
      .map((n) => n.nodeValue)
      .join('')
      .trim();
    const name = `{${element.namespaceURI}}${element.localName}`;
    const siblings = element.parentElement ? Array.from(element.parentElement.children).filter((c) => c.localName === element.localName && c.namespaceURI === element.namespaceURI) : [element];
    const key = id !== null && id !== '' ? `${name}#${id}` : `${place}/${name}[${siblings.indexOf(element)}]`;
    lines.push(`${place} > ${key} as {${type.uri}}${type.name} ${attributes.join(' ')}${text ? ` text=${JSON.stringify(plain(text, element))}` : ''}`);
    for (const child of Array.from(element.children)) walk(child, key);
  };
  walk(root, '');
  return lines.sort();
}

/** The lines of `before` missing from `after`, and those `after` has that `before` had not. */
export function contentChange(before: string[], after: string[]): { lost: string[]; added: string[] } {
  const count = (lines: string[]) => lines.reduce((m, l) => m.set(l, (m.get(l) ?? 0) + 1), new Map<string, number>());
  const a = count(after);
  const b = count(before);
  const lost = before.filter((l) => {
    const n = a.get(l) ?? 0;
    if (n > 0) a.set(l, n - 1);
    return n === 0;
  });
  const added = after.filter((l) => {
    const n = b.get(l) ?? 0;
    if (n > 0) b.set(l, n - 1);
    return n === 0;
  });
  return { lost, added };
}
