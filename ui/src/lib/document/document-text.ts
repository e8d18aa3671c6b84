// A document's bytes as text, decoded the way the document itself says: a byte-order mark
// first, then the encoding its XML declaration names, else UTF-8. Save always writes UTF-8.
// Decoding never destroys bytes silently: an invalid sequence becomes U+FFFD and is counted,
// so that the page can tell the user, and a declaration is not followed where it would turn
// valid UTF-8 into replacement or private-use characters. Both ways a document comes in (a
// file and an address) decode through here.

export interface Replacements {
  /** Invalid byte sequences, each turned into one U+FFFD. */
  count: number;
  /** The line (from 1) of the first of them. */
  line: number;
}

export interface DecodedDocument {
  text: string;
  /** Null when every byte was read as a character. */
  replaced: Replacements | null;
}

interface Detected {
  encoding: string;
  /** Bytes of a byte-order mark to skip. */
  skip: number;
  /** Whether the encoding came from the XML declaration of an 8-bit text. */
  declared: boolean;
}

const REPLACEMENT = '\uFFFD';
const LF = 0x0a;

const startsWith = (bytes: Uint8Array, prefix: readonly number[]) => prefix.every((byte, i) => bytes[i] === byte);

// How far into the text the declaration is looked for; a declaration is short.
const DECLARATION_WINDOW = 512;
const DECLARATION = /^\s*<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._:-]*)\1/;

/** The encoding named by the XML declaration, read byte for byte, or null. */
function declaredEncoding(bytes: Uint8Array): string | null {
  const head = String.fromCharCode(...bytes.subarray(0, DECLARATION_WINDOW));
  return DECLARATION.exec(head)?.[2] ?? null;
}

function detect(bytes: Uint8Array): Detected {
  if (startsWith(bytes, [0xef, 0xbb, 0xbf])) return { encoding: 'utf-8', skip: 3, declared: false };
  if (startsWith(bytes, [0xff, 0xfe])) return { encoding: 'utf-16le', skip: 2, declared: false };
  if (startsWith(bytes, [0xfe, 0xff])) return { encoding: 'utf-16be', skip: 2, declared: false };
  // "<?" in UTF-16 without a mark.
  if (startsWith(bytes, [0x3c, 0x00, 0x3f, 0x00])) return { encoding: 'utf-16le', skip: 0, declared: false };
  if (startsWith(bytes, [0x00, 0x3c, 0x00, 0x3f])) return { encoding: 'utf-16be', skip: 0, declared: false };
  const declared = declaredEncoding(bytes);
  return declared ? { encoding: declared, skip: 0, declared: true } : { encoding: 'utf-8', skip: 0, declared: false };
}

/** The web's name for a declared encoding, or null when it cannot stand for an 8-bit text. */
function declaredName(label: string): string | null {
  if (/^x-user-defined$/i.test(label.trim())) return 'x-user-defined';
  let name: string;
  try {
    name = new TextDecoder(label).encoding;
  } catch {
    return null;
  }
  // A 16-bit encoding cannot be named inside text read byte for byte; "replacement" would
  // turn the whole text into one replacement character.
  return name.startsWith('utf-16') || name === 'replacement' ? null : name;
}

function fromUnits(units: Uint16Array): string {
  return new TextDecoder('utf-16le').decode(units);
}

// windows-1252 at 0x80 to 0x9F; the five bytes it leaves free stand for the C1 controls, as in
// the web's decoder. The single-byte tables are kept here because not every engine's decoder has them.
const WINDOWS_1252_HIGH = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152, 0x8d, 0x17d, 0x8f,
  0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178
];

const SINGLE_BYTE_TABLES: Record<string, (byte: number) => number> = {
  'windows-1252': (byte) => (byte >= 0x80 && byte < 0xa0 ? WINDOWS_1252_HIGH[byte - 0x80] : byte),
  // The web's table: every byte above ASCII to a private-use character of its own.
  'x-user-defined': (byte) => (byte < 0x80 ? byte : 0xf700 + byte)
};

function decodeSingleByte(bytes: Uint8Array, table: (byte: number) => number): string {
  const units = new Uint16Array(bytes.length);
  for (let i = 0; i < bytes.length; i++) units[i] = table(bytes[i]);
  return fromUnits(units);
}

/** The text, or null when the bytes are not UTF-8 throughout. */
function strictUtf8(bytes: Uint8Array): string | null {
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return null;
  }
}

const isUtf8 = (bytes: Uint8Array) => strictUtf8(bytes) !== null;

/** Where the web's UTF-8 decoder puts a U+FFFD: the byte offset of each invalid sequence. */
function invalidUtf8Sequences(bytes: Uint8Array): { count: number; first: number } {
  let count = 0;
  let first = -1;
  let needed = 0;
  let start = 0;
  let lower = 0x80;
  let upper = 0xbf;
  const invalid = (at: number) => {
    if (count++ === 0) first = at;
  };
  for (let i = 0; i < bytes.length; i++) {
    const byte = bytes[i];
    if (needed === 0) {
      start = i;
      if (byte <= 0x7f) continue;
      if (byte >= 0xc2 && byte <= 0xdf) needed = 1;
      else if (byte >= 0xe0 && byte <= 0xef) {
        needed = 2;
        if (byte === 0xe0) lower = 0xa0;
        if (byte === 0xed) upper = 0x9f;
      } else if (byte >= 0xf0 && byte <= 0xf4) {
        needed = 3;
        if (byte === 0xf0) lower = 0x90;
        if (byte === 0xf4) upper = 0x8f;
      } else invalid(i);
      continue;
    }
    if (byte < lower || byte > upper) {
      // The sequence so far is one replacement; this byte starts anew.
      invalid(start);
      needed = 0;
      i--;
    } else if (--needed === 0) start = i + 1;
    lower = 0x80;
    upper = 0xbf;
  }
  if (needed > 0) invalid(start);
  return { count, first };
}

function lineAtByte(bytes: Uint8Array, offset: number): number {
  let line = 1;
  for (let i = 0; i < offset; i++) if (bytes[i] === LF) line++;
  return line;
}

function lineAtCharacter(text: string, index: number): number {
  let line = 1;
  for (let at = text.indexOf('\n'); at >= 0 && at < index; at = text.indexOf('\n', at + 1)) line++;
  return line;
}

function decodeUtf8(bytes: Uint8Array): DecodedDocument {
  const strict = strictUtf8(bytes);
  if (strict !== null) return { text: strict, replaced: null };
  const text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
  const { count, first } = invalidUtf8Sequences(bytes);
  return { text, replaced: { count, line: lineAtByte(bytes, first) } };
}

/** A text decoded by a table that writes U+FFFD only for what it cannot read. */
function withReplacementsCounted(text: string, alreadyThere = 0): DecodedDocument {
  const first = text.indexOf(REPLACEMENT);
  if (first < 0) return { text, replaced: null };
  let count = -alreadyThere;
  for (let at = first; at >= 0; at = text.indexOf(REPLACEMENT, at + 1)) count++;
  return count > 0 ? { text, replaced: { count, line: lineAtCharacter(text, first) } } : { text, replaced: null };
}

function decodeUtf16(bytes: Uint8Array, encoding: 'utf-16le' | 'utf-16be'): DecodedDocument {
  const text = new TextDecoder(encoding, { ignoreBOM: true }).decode(bytes);
  let written = 0;
  const [high, low] = encoding === 'utf-16le' ? [1, 0] : [0, 1];
  for (let i = 0; i + 1 < bytes.length; i += 2) if (bytes[i + high] === 0xff && bytes[i + low] === 0xfd) written++;
  return withReplacementsCounted(text, written);
}

/** By the declaration, unless that would cost bytes that are valid UTF-8. */
function decodeDeclared(bytes: Uint8Array, name: string): DecodedDocument {
  const table = SINGLE_BYTE_TABLES[name];
  // windows-1252 (the web's name for ISO-8859-1 too) gives every byte a character: as declared.
  if (name === 'windows-1252') return { text: decodeSingleByte(bytes, table), replaced: null };
  if (table) {
    const highBytes = bytes.some((byte) => byte >= 0x80);
    if (highBytes && isUtf8(bytes)) return decodeUtf8(bytes);
    return { text: decodeSingleByte(bytes, table), replaced: null };
  }
  try {
    return { text: new TextDecoder(name, { fatal: true }).decode(bytes), replaced: null };
  } catch {
    if (isUtf8(bytes)) return decodeUtf8(bytes);
    return withReplacementsCounted(new TextDecoder(name).decode(bytes));
  }
}

/** The document's text and what could not be read; never fails. */
export function decodeDocument(bytes: Uint8Array): DecodedDocument {
  const { encoding, skip, declared } = detect(bytes);
  const body = bytes.subarray(skip);
  if (encoding === 'utf-16le' || encoding === 'utf-16be') return decodeUtf16(body, encoding);
  const name = declared ? declaredName(encoding) : null;
  return name && name !== 'utf-8' ? decodeDeclared(body, name) : decodeUtf8(body);
}
