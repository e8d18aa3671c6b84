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

function read(moddle: Moddle, xml: string, typeName: string): Promise<any> {
  const reader = new Reader({ model: moddle, lax: true });
  const root = reader.handler(typeName);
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
  return reader.fromXML(xml, root);
}

/** Gives the toolkit's moddle the reading described above; returns the same moddle. */
export function readLeniently(moddle: Moddle): Moddle {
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
