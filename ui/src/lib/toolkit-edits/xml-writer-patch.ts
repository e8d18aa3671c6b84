// A build step that edits the toolkit's XML writer (moddle-xml) as it is bundled.
// What it writes, where the writer as it comes would lose text or write what is not XML:
// - CR, LF and TAB in attribute values, and CR in text, as character references: raw, every XML
//   reader turns them into blanks (or CR LF into LF), so a name with a line break came back
//   changed. The writer as it comes even dropped the CR of an LF CR pair.
// - Characters that XML 1.0 cannot hold (the C0 controls but TAB, LF and CR, U+FFFE, U+FFFF and
//   lone surrogates) as U+FFFD, so that what is saved stays XML that any reader takes; a
//   reference to them would be no better, XML 1.0 refuses those too.
// - `xmlns=""` of an element of another package (or none) as it was read: it puts the element and
//   those within in no namespace, as the reader reads them; the writer as it comes found no
//   namespace for them and failed the whole save.
// - Indentation up to a depth, and no deeper: two blanks a level, 62 at most, so that what a deeply
//   nested document saves as grows with the document and not with the square of its depth.
// For the speed of saving in this web view's engine, writing the same text to the byte:
// - Each element's properties to write: the writer filters the whole property list of the
//   element's type, then filters the result twice more into attributes and contained elements.
//   A task has some 125 properties (our package adds ~95), nearly all unset. Here each type's
//   list is split once into the attributes and the contained, skipping virtual ones, and each
//   element only checks those, in the same order and with the same tests.
// - Indentation: the writer joins an array for every line it indents; here the text for each
//   depth is made once.
// For writing a copy of a large document without holding the page:
// - The writer's two walks (building the tree of what to write, then writing it) stop when a
//   given clock says the time is up and go on where they stopped at the next call
//   (`writeInSlices`); a whole write gives the same text as `toXML`.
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
    what: 'the characters escaped',
    from: String.raw`var ESCAPE_ATTR_CHARS = /<|>|'|"|&|\n\r|\n/g;
var ESCAPE_CHARS = /<|>|&/g;`,
    // No lookaround: this engine's regular expression compiler leaves patterns with a lookbehind
    // to its interpreter, which took seconds over a long text. A surrogate pair is matched whole
    // and written as it is; a surrogate left over is a lone one.
    to: String.raw`var SURROGATES = '|[\uD800-\uDBFF][\uDC00-\uDFFF]|[\uD800-\uDFFF]';
var ESCAPE_ATTR_CHARS = new RegExp('[<>\'"&\r\n\t\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]' + SURROGATES, 'g');
var ESCAPE_CHARS = new RegExp('[<>&\r\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]' + SURROGATES, 'g');`
  },
  {
    what: 'the references of line breaks in attributes',
    from: String.raw`  '\n': '#10',
  '\n\r': '#10',`,
    to: String.raw`  '\n': '#10',
  '\r': '#13',
  '\t': '#9',`
  },
  {
    what: 'the references of text',
    from: `  '&': 'amp'
};`,
    to: String.raw`  '&': 'amp',
  '\r': '#13'
};`
  },
  {
    what: 'the replacement of what XML cannot hold',
    from: `    return '&' + replaceMap[s] + ';';`,
    to: `    return s in replaceMap ? '&' + replaceMap[s] + ';' : s.length === 2 ? s : '\uFFFD';`
  },
  {
    what: 'the declaration of no namespace',
    from: `  // parse xmlns="http://foo.bar"
  if (!nameNs.prefix && nameNs.localName === 'xmlns') {
    ns = { uri: value };
  }`,
    to: `  // parse xmlns="http://foo.bar"; xmlns="" is written as it is
  if (!nameNs.prefix && nameNs.localName === 'xmlns') {
    if (!value) {
      return { name: name, value: value };
    }

    ns = { uri: value };
  }`
  },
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
    to: `  var MAX_INDENTED_DEPTH = 32,
      depth = indent.length,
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
      indents[depth] = depth > MAX_INDENTED_DEPTH ? indents[depth - 1] : indents[depth - 1] + '  ';
    }

    return this;
  };

  this.unindent = function() {
    depth = Math.max(depth - 1, 0);
    return this;
  };`
  },
  {
    what: 'the build walk, to be resumed',
    from: `function buildTree(rootSerializer, rootElement) {

  var stack = [ {
    serializer: rootSerializer,
    children: rootSerializer.enter(rootElement),
    index: 0
  } ];

  while (stack.length) {
    var frame = stack[stack.length - 1];`,
    to: `function buildTree(rootSerializer, rootElement) {
  buildSteps(buildStack(rootSerializer, rootElement));
}

function buildStack(rootSerializer, rootElement) {
  return [ {
    serializer: rootSerializer,
    children: rootSerializer.enter(rootElement),
    index: 0
  } ];
}

function buildSteps(stack, outOfTime) {
  var steps = 0;

  while (stack.length) {
    if (outOfTime && ++steps % STEPS_BETWEEN_CLOCKS === 0 && outOfTime()) {
      return false;
    }

    var frame = stack[stack.length - 1];`
  },
  {
    what: 'the end of the build walk',
    from: `    if (child.element) {
      stack.push({
        serializer: childSerializer,
        children: childSerializer.enter(child.element),
        index: 0
      });
    }
  }
}`,
    to: `    if (child.element) {
      stack.push({
        serializer: childSerializer,
        children: childSerializer.enter(child.element),
        index: 0
      });
    }
  }

  return true;
}`
  },
  {
    what: 'the writing walk, to be resumed',
    from: `function serializeTree(root, writer) {

  var stack = [ { serializer: root, index: 0, opened: false, indent: false } ];

  while (stack.length) {
    var frame = stack[stack.length - 1],`,
    to: `function serializeTree(root, writer) {
  serializeSteps(serializeStack(root), writer);
}

function serializeStack(root) {
  return [ { serializer: root, index: 0, opened: false, indent: false } ];
}

function serializeSteps(stack, writer, outOfTime) {
  var steps = 0;

  while (stack.length) {
    if (outOfTime && ++steps % STEPS_BETWEEN_CLOCKS === 0 && outOfTime()) {
      return false;
    }

    var frame = stack[stack.length - 1],`
  },
  {
    what: 'the end of the writing walk',
    from: `    writer
      .append('</' + serializer.tagName + '>')
      .appendNewLine();

    stack.pop();
  }
}`,
    to: `    writer
      .append('</' + serializer.tagName + '>')
      .appendNewLine();

    stack.pop();
  }

  return true;
}`
  },
  {
    what: 'the exports',
    from: `export { Reader, Writer };`,
    to: `var STEPS_BETWEEN_CLOCKS = 64;

function writeInSlices(tree, options) {
  options = assign({ format: false, preamble: true }, options || {});

  var out = new SavingWriter();
  var writer = new FormatingWriter(out, options.format);

  if (options.preamble) {
    writer.append(XML_PREAMBLE);
  }

  var root = new ElementSerializer();
  root.getNamespaces().mapDefaultPrefixes(getDefaultPrefixMappings(tree.$model));

  var building = buildStack(root, tree),
      serializing = null;

  return function(outOfTime) {
    if (!serializing) {
      if (!buildSteps(building, outOfTime)) {
        return null;
      }

      serializing = serializeStack(root);
    }

    return serializeSteps(serializing, writer, outOfTime) ? out.value : null;
  };
}

export { Reader, Writer, writeInSlices };`
  }
];

const WRITER_MODULE = /[\\/]node_modules[\\/]moddle-xml[\\/]dist[\\/]index\.js$/;

/** The writer's module text with every edit made; throws when one does not find its text. */
export const editWriter = (code: string): string => editModule('moddle-xml', EDITS, code);

export const xmlWriterPatch = () => moduleEditPlugin('qel-xml-writer-patch', WRITER_MODULE, editWriter);
