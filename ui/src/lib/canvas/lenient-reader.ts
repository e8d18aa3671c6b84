// Reading documents of other tools without losing any of their content. The toolkit's reader
// drops, with a warning, every element whose id is not of the letters, digits and marks it
// expects (a blank, an umlaut, a leading digit, braces), every element whose id was used
// before, and with each the whole of its content and every reference to it; it drops
// references written as qualified names of the document's own namespace ("tns:Process_1"),
// and expressions whose `xsi:type` has no prefix in a document without a default namespace.
// Here the same reader keeps them: any id is taken as it stands; of elements sharing an id
// all are kept, and references go to the first (a model element before a diagram element);
// a qualified reference whose prefix names the document's target namespace is read by its
// local name; a type name of no known namespace is looked up in the BPMN package. Whatever
// the reader kept this way is written back as it came, apart from the prefixes.
// The toolkit also reads a boolean as true only when it is spelt "true", so the "1" that XML
// Schema allows (cancelActivity="1", isInterrupting="1") turned into false, the opposite
// meaning; here "1" and "0" are read as true and false.
// An attribute whose prefix the document never binds (or binds to "", which XML 1.0 does not
// allow) was dropped by the toolkit's reader, or made every Save fail; here its prefix is bound
// on the root to a namespace named after it, so it is kept under its name and value and saved.
// The toolkit's reader turns a character reference past U+FFFF ("&#x1F600;") into a wrong
// character of 16 bits; here such references are read as the characters they name.
// An element in no namespace (`<Grid xmlns="">` in a vendor's extension element) was given a
// made-up prefix that names no namespace, and no Save of the document could write it; here it
// is read by its name alone, and its `xmlns=""` is kept to be written again.
// An element of the BPMN package directly under the definitions, where the schema allows none
// (a data object), was dropped with its references; here it is kept among the root elements,
// where it came from.
import { Reader } from 'moddle-xml';

/* eslint-disable @typescript-eslint/no-explicit-any */
type ModdleElement = any;
type Moddle = any;

interface Reference {
  id: string;
}

interface ReaderContext {
  elementsById: Record<string, ModdleElement>;
  references: Reference[];
  addElement(element: ModdleElement): void;
  addWarning(warning: { message: string; element?: ModdleElement }): void;
}

const BPMN_PREFIX = 'bpmn';
const DIAGRAM_PACKAGES = new Set(['bpmndi', 'di', 'dc']);
const isDiagramElement = (element: ModdleElement) => DIAGRAM_PACKAGES.has(element.$descriptor.ns.prefix);

function keepEveryId(context: ReaderContext): void {
  const byId = context.elementsById;
  context.addElement = (element) => {
    const idProperty = element.$descriptor.idProperty;
    const id = idProperty && element.get(idProperty.name);
    if (!id) return;
    const first = byId[id];
    if (!first) {
      byId[id] = element;
      return;
    }
    if (isDiagramElement(first) && !isDiagramElement(element)) byId[id] = element;
    context.addWarning({ message: `duplicate ID <${id}>, element kept`, element });
  };
}

/** `tns:Task_1` read as `Task_1` when `tns` names the target namespace and nothing has the whole text as id. */
function readOwnQualifiedNames(context: ReaderContext, rootAttributes: Record<string, string>): void {
  const target = rootAttributes.targetNamespace;
  if (!target) return;
  const byId = context.elementsById;
  const own = new Map<string, boolean>();
  const isOwn = (prefix: string) => {
    let answer = own.get(prefix);
    if (answer === undefined) own.set(prefix, (answer = rootAttributes[`xmlns:${prefix}`] === target));
    return answer;
  };
  for (const reference of context.references) {
    const id = reference.id;
    const colon = id ? id.indexOf(':') : -1;
    if (colon < 0 || byId[id]) continue;
    const local = id.slice(colon + 1);
    if (byId[local] && isOwn(id.slice(0, colon))) reference.id = local;
  }
}

const SCHEMA_BOOLEANS: Record<string, string> = { '1': 'true', '0': 'false' };

/** "1" and "0" of the boolean attributes of the element a handler makes, as "true" and "false". */
function readSchemaBooleans(handler: any): void {
  const createElement = handler.createElement;
  handler.createElement = function (node: any) {
    const properties = this.type?.$descriptor?.propertiesByName;
    const attributes = node.attributes;
    if (properties && attributes) {
      for (const name in attributes) {
        const spelt = SCHEMA_BOOLEANS[String(attributes[name]).trim()];
        if (spelt && properties[name]?.type === 'Boolean') attributes[name] = spelt;
      }
    }
    return createElement.call(this, node);
  };
}

export const UNBOUND_PREFIX_NAMESPACE = 'urn:unbound-prefix:';
const PREFIXED_ATTRIBUTE = /\s([A-Za-z_][\w.-]*):[A-Za-z_][\w.-]*\s*=\s*["']/g;
const BINDING = /\sxmlns:([A-Za-z_][\w.-]*)\s*=\s*(["'])(.*?)\2/g;
const EMPTY_BINDING = /\sxmlns:[A-Za-z_][\w.-]*\s*=\s*(["'])\1/g;
const ROOT_NAME = /<(?![?!])[^\s/>]+/;

/**
 * The text with every prefix that attributes use but nothing binds bound on the root element:
 * a prefix of a package the moddle knows to that package's namespace, any other to one named
 * after it. Declarations of a prefix as "" are dropped.
 */
function bindUnboundPrefixes(xml: string, knownUri: (prefix: string) => string | undefined): string {
  const text = xml.search(EMPTY_BINDING) >= 0 ? xml.replace(EMPTY_BINDING, '') : xml;
  const bound = new Set(['xml', 'xmlns']);
  for (const [, prefix, , uri] of text.matchAll(BINDING)) if (uri) bound.add(prefix);
  const unbound = new Set<string>();
  for (const [, prefix] of text.matchAll(PREFIXED_ATTRIBUTE)) if (!bound.has(prefix)) unbound.add(prefix);
  const root = ROOT_NAME.exec(text);
  if (!unbound.size || !root) return text;
  const bindings = [...unbound].map((prefix) => ` xmlns:${prefix}="${knownUri(prefix) ?? UNBOUND_PREFIX_NAMESPACE + prefix}"`).join('');
  const at = root.index + root[0].length;
  return text.slice(0, at) + bindings + text.slice(at);
}

const XSI = 'http://www.w3.org/2001/XMLSchema-instance';
const WIDE_REFERENCE = /&#(?:x([0-9a-fA-F]+)|([0-9]+));/g;

/** References to characters past U+FFFF as those characters; the reader takes the rest. */
function readWideReferences(xml: string): string {
  if (!xml.includes('&#')) return xml;
  return xml.replace(WIDE_REFERENCE, (reference, hex: string | undefined, decimal: string | undefined) => {
    const code = hex ? parseInt(hex, 16) : Number(decimal);
    return code > 0xffff && code <= 0x10ffff ? String.fromCodePoint(code) : reference;
  });
}

/** The property of the definitions that keeps a BPMN element the schema does not allow there. */
function keepMisplacedUnderDefinitions(handler: any): void {
  const getPropertyForNode = handler.getPropertyForNode;
  handler.getPropertyForNode = function (node: any) {
    try {
      return getPropertyForNode.call(this, node);
    } catch (error) {
      const descriptor = this.type?.$descriptor;
      const [prefix, local] = String(node.name).split(':');
      const typeName = local && this.model.getPackage(prefix)?.prefix === BPMN_PREFIX ? `${BPMN_PREFIX}:${local[0].toUpperCase()}${local.slice(1)}` : null;
      const type = typeName && this.model.registry.typeMap[typeName] ? this.model.getType(typeName) : null;
      if (descriptor?.name !== 'bpmn:Definitions' || !type?.hasType('bpmn:BaseElement')) throw error;
      return { ...descriptor.propertiesByName.rootElements, effectiveType: typeName };
    }
  };
}

/** The reading above, in the handler and the handlers it makes for the elements within. */
function lenientHandler(handler: any): any {
  readSchemaBooleans(handler);
  keepMisplacedUnderDefinitions(handler);
  const childHandler = handler.handler;
  handler.handler = function (type: any) {
    return lenientHandler(childHandler.call(this, type));
  };
  return handler;
}

function read(moddle: Moddle, xml: string, typeName: string): Promise<any> {
  const reader = new Reader({ model: moddle, lax: true });
  const root = lenientHandler(reader.handler(typeName));
  let context: ReaderContext | undefined;
  // The reader makes its context per document and hands it to the root, which hands it on.
  Object.defineProperty(root, 'context', {
    configurable: true,
    get: () => context,
    set(made: ReaderContext) {
      context = made;
      keepEveryId(made);
    }
  });
  let rootAttributes: Record<string, string> = {};
  const createElement = root.createElement;
  root.createElement = function (node: any) {
    rootAttributes = node.attributes;
    return createElement.call(this, node);
  };
  // The root closes last, before the reader resolves the references it collected.
  const handleEnd = root.handleEnd;
  root.handleEnd = function () {
    handleEnd.call(this);
    if (context) readOwnQualifiedNames(context, rootAttributes);
  };
  const knownUri = (prefix: string) => (prefix === 'xsi' ? XSI : moddle.getPackage(prefix)?.uri);
  return reader.fromXML(bindUnboundPrefixes(readWideReferences(xml), knownUri), root);
}

/** Elements of no namespace by their local name: the reader names them with a prefix of its own. */
function readNoNamespaceByName(moddle: Moddle): void {
  const createAny = moddle.createAny.bind(moddle);
  moddle.createAny = (name: string, uri: string | undefined, properties: unknown) =>
    uri === '' ? createAny(name.slice(name.indexOf(':') + 1), undefined, properties) : createAny(name, uri, properties);
}

/** Gives the toolkit's moddle the reading described above; returns the same moddle. */
export function readLeniently(moddle: Moddle): Moddle {
  readNoNamespaceByName(moddle);
  const getType = moddle.getType.bind(moddle);
  moddle.getType = (name: any) => {
    try {
      return getType(name);
    } catch (error) {
      const fallback = typeof name === 'string' ? inBpmnPackage(moddle, name) : null;
      if (!fallback) throw error;
      return getType(fallback);
    }
  };
  moddle.fromXML = (xml: string, typeName: any = 'bpmn:Definitions') =>
    read(moddle, xml, typeof typeName === 'string' ? typeName : 'bpmn:Definitions');
  return moddle;
}

/** `tFormalExpression` of a namespace no package knows, as `bpmn:FormalExpression` when that exists. */
function inBpmnPackage(moddle: Moddle, name: string): string | null {
  const colon = name.indexOf(':');
  if (colon < 0 || moddle.getPackage(name.slice(0, colon))) return null;
  const local = name.slice(colon + 1);
  const typePrefix = moddle.getPackage(BPMN_PREFIX)?.xml?.typePrefix ?? '';
  const bare = typePrefix && local.startsWith(typePrefix) ? local.slice(typePrefix.length) : local;
  const candidate = `${BPMN_PREFIX}:${bare}`;
  return moddle.registry.typeMap[candidate] ? candidate : null;
}
