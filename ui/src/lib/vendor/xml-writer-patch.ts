// A build step that edits the toolkit's XML writer (moddle-xml) as it is bundled, for the speed
// of saving in this web view's engine; what it writes stays the same to the byte.
// - Each element's properties to write: the writer filters the whole property list of the
//   element's type, then filters the result twice more into attributes and contained elements.
//   A task has some 125 properties (our package adds ~95), nearly all unset. Here each type's
//   list is split once into the attributes and the contained, skipping virtual ones, and each
//   element only checks those, in the same order and with the same tests.
// - Indentation: the writer joins an array for every line it indents; here the text for each
//   depth is made once.
// Each edit names the text it replaces; when the package changes so that one is no longer there,
// the build fails instead of writing the package's code unedited.
import { editModule, moduleEditPlugin } from './module-edits';

interface Edit {
  what: string;
  from: string;
  to: string;
}

const EDITS: Edit[] = [
  {
    what: 'the properties an element writes',
    from: `  var properties = getSerializableProperties(element);

  this.parseAttributes(filterAttributes(properties));

  return this.collectContainments(filterContained(properties));`,
    to: `  var written = writtenProperties(element);

  this.parseAttributes(written.attributes);

  return this.collectContainments(written.contained);`
  },
  {
    what: 'the properties of each type that can be written',
    from: `function getSerializableProperties(element) {`,
    to: `var writableByDescriptor = new WeakMap();

function writableProperties(descriptor) {
  var writable = writableByDescriptor.get(descriptor);

  if (!writable) {
    writable = { attributes: [], contained: [] };

    for (var p of descriptor.properties) {
      if (!p.isVirtual) {
        (p.isAttr ? writable.attributes : writable.contained).push(p);
      }
    }

    writableByDescriptor.set(descriptor, writable);
  }

  return writable;
}

function setProperties(element, properties) {
  var set = [];

  for (var i = 0; i < properties.length; i++) {
    var p = properties[i],
        name = p.name;

    if (!has(element, name)) {
      continue;
    }

    var value = element[name];

    if (value === p.default || value === null) {
      continue;
    }

    if (p.isMany ? value.length : true) {
      set.push(p);
    }
  }

  return set;
}

function writtenProperties(element) {
  var writable = writableProperties(element.$descriptor);

  return {
    attributes: setProperties(element, writable.attributes),
    contained: setProperties(element, writable.contained)
  };
}

function getSerializableProperties(element) {`
  },
  {
    what: 'the indentation',
    from: `  this.appendIndent = function() {
    if (format) {
      out.write(indent.join('  '));
    }

    return this;
  };

  this.indent = function() {
    indent.push('');
    return this;
  };

  this.unindent = function() {
    indent.pop();
    return this;
  };`,
    to: `  var depth = indent.length,
      indents = [ '', '' ];

  this.appendIndent = function() {
    if (format) {
      out.write(indents[depth]);
    }

    return this;
  };

  this.indent = function() {
    depth++;

    if (indents[depth] === undefined) {
      indents[depth] = indents[depth - 1] + '  ';
    }

    return this;
  };

  this.unindent = function() {
    depth = Math.max(depth - 1, 0);
    return this;
  };`
  }
];

const WRITER_MODULE = /[\\/]node_modules[\\/]moddle-xml[\\/]dist[\\/]index\.js$/;

/** The writer's module text with every edit made; throws when one does not find its text. */
export const editWriter = (code: string): string => editModule('moddle-xml', EDITS, code);

export const xmlWriterPatch = () => moduleEditPlugin('qel-xml-writer-patch', WRITER_MODULE, editWriter);
