// A build step that edits the toolkit's maps keyed by element id as they are bundled: plain
// objects there answer ids such as "constructor", "toString" or "hasOwnProperty" with what every
// object inherits, and take "__proto__" as their prototype. A task with such an id was taken for
// one already drawn, or for one without a diagram element, and was not drawn at all; once drawn,
// a move or a removal of it failed. Here those maps inherit nothing, so every id is only what the
// document made it (the helpers that group by id: collection-walk.js).
import type { Plugin } from 'vite';
import { editModule, type ModuleEdit } from './module-edits';

const EMPTY = 'Object.create(null)';

const MODULES: Array<{ path: RegExp; packageName: string; edits: ModuleEdit[] }> = [
  {
    // The ids of the elements drawn.
    path: /[\\/]diagram-js[\\/]lib[\\/]core[\\/]ElementRegistry\.js$/,
    packageName: 'diagram-js',
    edits: [{ what: 'the elements by id', from: 'this._elements = {};', to: `this._elements = ${EMPTY};` }]
  },
  {
    // The elements a move or a removal takes along, by id.
    path: /[\\/]diagram-js[\\/]lib[\\/]util[\\/]Elements\.js$/,
    packageName: 'diagram-js',
    edits: [
      { what: 'the closure of elements', from: 'return assign({}, src1 || {}, src2 || {});', to: `return assign(${EMPTY}, src1 || {}, src2 || {});` },
      { what: 'the enclosed elements', from: 'var filteredElements = {};', to: `var filteredElements = ${EMPTY};` }
    ]
  },
  {
    // The import's walk: what it has drawn, and each element's diagram element.
    path: /[\\/]bpmn-js[\\/]lib[\\/]import[\\/]BpmnTreeWalker\.js$/,
    packageName: 'bpmn-js',
    edits: [
      { what: 'the elements walked', from: 'var handledElements = {};', to: `var handledElements = ${EMPTY};` },
      { what: 'the diagram elements by id', from: '  var diMap = {};', to: `  var diMap = ${EMPTY};` },
      { what: 'the diagram elements of a diagram', from: '    // load DI from selected diagram only\n    diMap = {};', to: `    // load DI from selected diagram only\n    diMap = ${EMPTY};` }
    ]
  },
  {
    // The ids in use, which new ids must not repeat.
    path: /[\\/]node_modules[\\/]ids[\\/]dist[\\/]index\.js$/,
    packageName: 'ids',
    edits: [{ what: 'the ids claimed', from: 'var hats = fn.hats = {};', to: `var hats = fn.hats = ${EMPTY};` }]
  }
];

/** The module's text with the edits of its package made; null for a module not edited here. */
export function editIdMaps(code: string, id: string): string | null {
  const module = MODULES.find(({ path }) => path.test(id));
  return module ? editModule(module.packageName, module.edits, code) : null;
}

export function idMapsPatch(): Plugin {
  return {
    name: 'qel-id-maps-patch',
    enforce: 'pre',
    transform(code, id) {
      const edited = editIdMaps(code, id.split('?')[0]);
      return edited === null ? null : { code: edited, map: null };
    }
  };
}
