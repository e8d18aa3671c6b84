// Characters that XML 1.0 cannot hold, found in a document's text as it opens: the C0 controls
// but TAB, LF and CR, U+FFFE, U+FFFF and lone surrogates, written as they are or as character
// references (`&#0;`, `&#xD800;`). The reader takes them in; the writer cannot give them back
// and writes U+FFFD in their place, so the user is told before a Save makes that final.
import type { Replacements } from './document-text';

// A reference, a surrogate pair (which is fine) or a character XML cannot hold, in one pass.
const CANDIDATES =
  /&#(?:x([0-9a-fA-F]+)|([0-9]+));|[\uD800-\uDBFF][\uDC00-\uDFFF]|[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF\uD800-\uDFFF]/g;

function isXmlCharacter(code: number): boolean {
  if (code < 0x20) return code === 0x9 || code === 0xa || code === 0xd;
  if (code >= 0xd800 && code <= 0xdfff) return false;
  return code !== 0xfffe && code !== 0xffff && code <= 0x10ffff;
}

function isUnwritable(match: string, hex: string | undefined, decimal: string | undefined): boolean {
  if (hex !== undefined || decimal !== undefined) {
    const code = hex !== undefined ? parseInt(hex, 16) : Number(decimal);
    return !isXmlCharacter(code);
  }
  return match.length === 1;
}

function lineAt(text: string, index: number): number {
  let line = 1;
  for (let at = text.indexOf('\n'); at >= 0 && at < index; at = text.indexOf('\n', at + 1)) line++;
  return line;
}

/** How many characters of the text XML cannot hold, and the line of the first; null when none. */
export function unwritableCharacters(text: string): Replacements | null {
  let count = 0;
  let first = -1;
  for (const match of text.matchAll(CANDIDATES)) {
    if (!isUnwritable(match[0], match[1], match[2])) continue;
    if (count++ === 0) first = match.index;
  }
  return count ? { count, line: lineAt(text, first) } : null;
}
