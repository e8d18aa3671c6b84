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
    expect(decodeDocument(bytes)).toBe(text);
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
    // Declared (or taken as) UTF-8, but the bytes are 8-bit: every byte stays a character.
    ['Latin-1 bytes declared UTF-8', latin1(latin1Body(declared('UTF-8'))), latin1Body(declared('UTF-8'))],
    ['Latin-1 bytes without a declaration', latin1(latin1Body('')), latin1Body('')]
  ])('%s', (_, bytes, text) => {
    expect(decodeDocument(bytes)).toBe(text);
  });

  test('UTF-8 bytes declared ISO-8859-1 are read as declared, byte for byte', () => {
    const text = latin1Body(declared('ISO-8859-1'));
    const decoded = decodeDocument(utf8(text));
    expect(decoded).toContain('PrÃ¼fung');
    expect([...latin1(decoded)]).toEqual([...utf8(text)]);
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
      const head = utf8(DECLARATIONS[Math.floor(next() * DECLARATIONS.length)]);
      const tail = Array.from({ length: Math.floor(next() * 200) }, () => Math.floor(next() * 256));
      const bytes = new Uint8Array([...prefix, ...head, ...tail]);
      const copy = bytes.slice();
      expect(typeof decodeDocument(bytes)).toBe('string');
      expect([...bytes]).toEqual([...copy]);

      const text = `<a n="${String.fromCodePoint(...tail.map((b) => 0x20 + b * 37))}"/>`;
      expect(decodeDocument(utf8(text))).toBe(text);
    }
  }, 30_000);
});
