// A build step that edits the toolkit's XML reader (moddle-xml) as it is bundled, so that it
// reads text as XML 1.0 says every reader must: line ends (CR LF, and a CR alone) as LF, and in
// attribute values each raw TAB, CR and LF as a blank (CR LF as one). The reader as it comes kept
// them as they were, so a Save wrote them as references and the value meant something else to
// every other XML tool. Characters written as references (`&#9;`, `&#13;`) stay as they are.
import { editModule, moduleEditPlugin } from './module-edits';

const EDITS = [
  {
    what: 'the attribute values read',
    from: `        var value = decodeStr(attrs[key]);`,
    to: `        var value = decodeStr(attrs[key].replace(ATTRIBUTE_WHITESPACE, ' '));`
  },
  {
    what: 'the text read',
    from: `      handleText(decodeEntities(text), getContext);`,
    to: `      handleText(decodeEntities(text.replace(LINE_END, '\\n')), getContext);`
  },
  {
    what: 'the start of the reader',
    from: `function Reader(options) {`,
    to: `var ATTRIBUTE_WHITESPACE = /\\r\\n|[\\t\\n\\r]/g,
    LINE_END = /\\r\\n?/g;

function Reader(options) {`
  }
];

const READER_MODULE = /[\\/]node_modules[\\/]moddle-xml[\\/]dist[\\/]index\.js$/;

/** The reader's module text with every edit made; throws when one does not find its text. */
export const editReader = (code: string): string => editModule('moddle-xml', EDITS, code);

export const xmlReaderPatch = () => moduleEditPlugin('qel-xml-reader-patch', READER_MODULE, editReader);
