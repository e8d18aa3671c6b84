import { describe, expect, test } from 'vitest';
import { decodeDocument } from './document-text';

const NAME = 'Prüfung “ok” – 1€';
const body = (declaration: string) => `${declaration}<bpmn:process name="${NAME}"/>`;
const declared = (encoding: string) => `<?xml version="1.0" encoding="${encoding}"?>\n`;

function latin1(text: string): Uint8Array {
  return Uint8Array.from(text, (c) => {
    const code = c.charCodeAt(0);
    if (code > 0xff) throw new Error(`no Latin-1 byte for ${c}`);
    return code;
  });
}

function windows1252(text: string): Uint8Array {
  const high: Record<string, number> = { '€': 0x80, '–': 0x96, '“': 0x93, '”': 0x94 };
  return Uint8Array.from(text, (c) => high[c] ?? c.charCodeAt(0));
}

function utf16(text: string, bigEndian: boolean, mark = true): Uint8Array {
  const units = [...(mark ? [0xfeff] : []), ...Array.from(text, (_, i) => text.charCodeAt(i))];
  const bytes = new Uint8Array(units.length * 2);
  units.forEach((unit, i) => {
    bytes[2 * i + (bigEndian ? 0 : 1)] = unit >> 8;
    bytes[2 * i + (bigEndian ? 1 : 0)] = unit & 0xff;
  });
  return bytes;
}

const utf8 = (text: string) => new TextEncoder().encode(text);
const withMark = (bytes: Uint8Array) => new Uint8Array([0xef, 0xbb, 0xbf, ...bytes]);
const WIDE = 'Prüfung für Größe – 1€ 日本語';
const WIDE_BODY = (declaration: string) => `${declaration}<bpmn:process name="${WIDE}"/>`;
const bytesOf = (...parts: Array<string | number[]>) => new Uint8Array(parts.flatMap((part) => (typeof part === 'string' ? [...utf8(part)] : part)));
const LATIN1_NAME = 'Prüfung café';
const latin1Body = (declaration: string) => `${declaration}<bpmn:process name="${LATIN1_NAME}"/>`;

describe('a document is decoded as it declares', () => {
  test.each([
    ['ISO-8859-1 declared', latin1(latin1Body(declared('ISO-8859-1'))), latin1Body(declared('ISO-8859-1'))],
    ['latin1 declared in lower case with single quotes', latin1(latin1Body(`<?xml version='1.0' encoding='latin1'?>`)), latin1Body(`<?xml version='1.0' encoding='latin1'?>`)],
    ['windows-1252 declared', windows1252(body(declared('windows-1252'))), body(declared('windows-1252'))],
    ['UTF-16 LE with its mark', utf16(body(declared('UTF-16')), false), body(declared('UTF-16'))],
    ['UTF-16 BE with its mark', utf16(body(declared('UTF-16')), true), body(declared('UTF-16'))],
    ['UTF-16 LE without a mark', utf16(body(declared('UTF-16')), false, false), body(declared('UTF-16'))],
    ['UTF-16 BE without a mark', utf16(body(declared('UTF-16')), true, false), body(declared('UTF-16'))],
    ['UTF-8 with a mark', withMark(utf8(body(declared('UTF-8')))), body(declared('UTF-8'))],
    ['UTF-8 without a mark', utf8(body(declared('UTF-8'))), body(declared('UTF-8'))],
    ['UTF-8 without a declaration', utf8(body('')), body('')],
    ['a declaration without an encoding', utf8(body('<?xml version="1.0"?>')), body('<?xml version="1.0"?>')],
    ['empty', new Uint8Array(), '']
  ])('%s', (_, bytes, text) => {
    expect(decodeDocument(bytes)).toEqual({ text, replaced: null });
  });
});

describe('a declaration that lies does not cost the text', () => {
  test.each([
    // The byte-order mark is what the bytes are; it outweighs the declaration.
    ['UTF-16 LE bytes declared ISO-8859-1', utf16(body(declared('ISO-8859-1')), false), body(declared('ISO-8859-1'))],
    ['UTF-8 with a mark declared windows-1252', withMark(utf8(body(declared('windows-1252')))), body(declared('windows-1252'))],
    // A 16-bit encoding cannot be named in text that was read byte for byte.
    ['UTF-8 bytes declared UTF-16', utf8(body(declared('UTF-16'))), body(declared('UTF-16'))],
    ['an unknown encoding', utf8(body(declared('x-nonsense'))), body(declared('x-nonsense'))],
    // An encoding that would decode to one replacement character.
    ['a replacement-only encoding', utf8(body(declared('ISO-2022-KR'))), body(declared('ISO-2022-KR'))],
    // Decoded as declared, these would come out as replacement or private-use characters,
    // and the bytes would be gone after Save.
    ['UTF-8 bytes declared Shift_JIS', utf8(WIDE_BODY(declared('Shift_JIS'))), WIDE_BODY(declared('Shift_JIS'))],
    ['UTF-8 bytes declared EUC-JP', utf8(WIDE_BODY(declared('EUC-JP'))), WIDE_BODY(declared('EUC-JP'))],
    ['UTF-8 bytes declared x-user-defined', utf8(WIDE_BODY(declared('x-user-defined'))), WIDE_BODY(declared('x-user-defined'))]
  ])('%s', (_, bytes, text) => {
    expect(decodeDocument(bytes)).toEqual({ text, replaced: null });
  });

  test.each([
    ['ISO-8859-1', 'PrÃ¼fung'],
    ['windows-1252', 'GrÃ¶ÃŸe']
  ])('UTF-8 bytes declared %s are read as declared, byte for byte', (encoding, garbled) => {
    const text = WIDE_BODY(declared(encoding));
    const decoded = decodeDocument(utf8(text));
    expect(decoded.text).toContain(garbled);
    expect(decoded.replaced).toBeNull();
  });

  test('Shift_JIS bytes declared Shift_JIS are read as declared', () => {
    // "日本語" in Shift_JIS.
    const bytes = new Uint8Array([...utf8(`${declared('Shift_JIS')}<a n="`), 0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea, ...utf8('"/>')]);
    expect(decodeDocument(bytes)).toEqual({ text: `${declared('Shift_JIS')}<a n="日本語"/>`, replaced: null });
  });

  test('bytes that neither the declaration nor UTF-8 can read are replaced as the declaration reads them', () => {
    const bytes = new Uint8Array([...utf8(`${declared('Shift_JIS')}\n<a n="`), 0x93, 0xfa, 0xff, ...utf8('"/>')]);
    expect(decodeDocument(bytes)).toEqual({ text: `${declared('Shift_JIS')}\n<a n="日\uFFFD"/>`, replaced: { count: 1, line: 3 } });
  });

  test('x-user-defined bytes that are not UTF-8 are read as declared', () => {
    const bytes = new Uint8Array([...utf8(`${declared('x-user-defined')}<a n="`), 0x80, 0xff, ...utf8('"/>')]);
    expect(decodeDocument(bytes).text).toBe(`${declared('x-user-defined')}<a n="\uF780\uF7FF"/>`);
  });
});

// Each invalid sequence is one U+FFFD, counted, and the rest reads as written.
describe('a UTF-8 document with a bad byte keeps the rest as written', () => {
  test.each([
    ['a stray byte in a comment', bytesOf(declared('UTF-8'), '<!-- a ', [0x96], ' -->\n', WIDE_BODY('')), `${declared('UTF-8')}<!-- a \uFFFD -->\n${WIDE_BODY('')}`, { count: 1, line: 2 }],
    ['a stray byte without a declaration', bytesOf(WIDE_BODY(''), [0xff]), `${WIDE_BODY('')}\uFFFD`, { count: 1, line: 1 }],
    ['a stray byte after a byte-order mark', bytesOf([0xef, 0xbb, 0xbf], 'a\nb', [0xc0], WIDE), `a\nb\uFFFD${WIDE}`, { count: 1, line: 2 }],
    ['a character cut off at the end', bytesOf(WIDE_BODY(declared('UTF-8')), [0xe6, 0x97]), `${WIDE_BODY(declared('UTF-8'))}\uFFFD`, { count: 1, line: 2 }],
    ['an encoded lone surrogate', bytesOf(declared('utf8'), '<a n="', [0xed, 0xa0, 0x80], '"/>', WIDE), `${declared('utf8')}<a n="\uFFFD\uFFFD\uFFFD"/>${WIDE}`, { count: 3, line: 2 }],
    ['an overlong form', bytesOf('<a n="', [0xc0, 0xaf], '"/>'), '<a n="\uFFFD\uFFFD"/>', { count: 2, line: 1 }],
    ['a lead byte before a character', bytesOf('<a n="', [0xe2], 'ü"/>'), '<a n="\uFFFDü"/>', { count: 1, line: 1 }],
    ['an U+FFFD as written beside a bad byte', bytesOf('\uFFFD', [0x80], '\uFFFD'), '\uFFFD\uFFFD\uFFFD', { count: 1, line: 1 }],
    ['Latin-1 bytes declared UTF-8', latin1(latin1Body(declared('UTF-8'))), latin1Body(declared('UTF-8')).replace(/[üé]/g, '\uFFFD'), { count: 2, line: 2 }],
    ['a UTF-16 text with a lone surrogate', new Uint8Array([0xff, 0xfe, 0x61, 0, 0x00, 0xd8, 0x62, 0, 0xfd, 0xff]), 'a\uFFFDb\uFFFD', { count: 1, line: 1 }]
  ])('%s', (_, bytes, text, replaced) => {
    expect(decodeDocument(bytes)).toEqual({ text, replaced });
  });
});

describe('seeded fuzz of the decoder', () => {
  function random(seed: number) {
    return () => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed / 0x7fffffff;
    };
  }
  const PREFIXES = [[], [0xef, 0xbb, 0xbf], [0xff, 0xfe], [0xfe, 0xff], [0x3c, 0, 0x3f, 0], [0, 0x3c, 0, 0x3f]];
  const DECLARATIONS = ['', declared('ISO-8859-1'), declared('UTF-16'), declared('windows-1252'), declared('bogus'), '<?xml encoding="'];

  test('any bytes give a text, and a UTF-8 document reads back as written', () => {
    const next = random(25);
    for (let run = 0; run < 1000; run++) {
      const prefix = PREFIXES[Math.floor(next() * PREFIXES.length)];
      const declaration = DECLARATIONS[Math.floor(next() * DECLARATIONS.length)];
      const head = utf8(declaration);
      const tail = Array.from({ length: Math.floor(next() * 200) }, () => Math.floor(next() * 256));
      const bytes = new Uint8Array([...prefix, ...head, ...tail]);
      const copy = bytes.slice();
      const { text: decoded, replaced } = decodeDocument(bytes);
      expect(typeof decoded).toBe('string');
      expect([...bytes]).toEqual([...copy]);

      const text = `<a n="${String.fromCodePoint(...tail.map((b) => 0x20 + b * 37))}"/>`;
      expect(decodeDocument(utf8(text))).toEqual({ text, replaced: null });

      // Taken as UTF-8: every U+FFFD of the text is either counted or written in the bytes.
      if (prefix.length === 0 && !/ISO|windows/.test(declaration)) {
        const written = String.fromCharCode(...bytes).split('\xEF\xBF\xBD').length - 1;
        const shown = decoded.split('\uFFFD').length - 1;
        expect(shown).toBe(written + (replaced?.count ?? 0));
      }
    }
  }, 30_000);
});
