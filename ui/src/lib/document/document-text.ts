// A document's bytes as text, decoded the way the document itself says: a byte-order mark
// first, then the encoding its XML declaration names, else UTF-8. Save always writes UTF-8.

type Encoding = 'utf-8' | 'utf-16le' | 'utf-16be' | string;

interface Detected {
  encoding: Encoding;
  /** Bytes of a byte-order mark to skip. */
  skip: number;
  /** Whether the encoding came from the XML declaration of an 8-bit text. */
  declared: boolean;
}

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

/**
 * The decoder for a declared encoding, or null when it cannot stand: an unknown label, a
 * 16-bit encoding named inside an 8-bit text, or one that would turn the whole text into a
 * single replacement character.
 */
function declaredDecoder(label: string): TextDecoder | null {
  let decoder: TextDecoder;
  try {
    decoder = new TextDecoder(label);
  } catch {
    return null;
  }
  if (decoder.encoding.startsWith('utf-16') || decoder.encoding === 'replacement') return null;
  return decoder;
}

// windows-1252 at 0x80 to 0x9F; the five bytes it leaves free stand for the C1 controls, as in
// the web's decoder. Kept here because not every engine's decoder has the table.
const WINDOWS_1252_HIGH = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152, 0x8d, 0x17d, 0x8f,
  0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178
];

function decodeWindows1252(bytes: Uint8Array): string {
  const units = new Uint16Array(bytes.length);
  for (let i = 0; i < bytes.length; i++) {
    const byte = bytes[i];
    units[i] = byte >= 0x80 && byte < 0xa0 ? WINDOWS_1252_HIGH[byte - 0x80] : byte;
  }
  return new TextDecoder('utf-16le').decode(units);
}

function decodeUtf8(bytes: Uint8Array): string {
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    // Not UTF-8 whatever it claims: an 8-bit text from an older tool. Read as windows-1252 every
    // byte stays a character of its own, so the next Save loses nothing.
    return decodeWindows1252(bytes);
  }
}

/** The document's text; never fails. */
export function decodeDocument(bytes: Uint8Array): string {
  const { encoding, skip, declared } = detect(bytes);
  const body = bytes.subarray(skip);
  if (encoding === 'utf-16le' || encoding === 'utf-16be') {
    return new TextDecoder(encoding, { ignoreBOM: true }).decode(body);
  }
  const decoder = declared ? declaredDecoder(encoding) : null;
  // The web maps ISO-8859-1 and its aliases to windows-1252 as well.
  if (decoder?.encoding === 'windows-1252') return decodeWindows1252(body);
  if (decoder && decoder.encoding !== 'utf-8') return decoder.decode(body);
  return decodeUtf8(body);
}
