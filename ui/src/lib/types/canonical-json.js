// Canonical JSON: the one text form of a value that signers and verifiers agree on.
// Plain ESM so that the page, the build-time signer and the signing service share it.

const SHORT_ESCAPES = { '"': '\\"', '\\': '\\\\', '\b': '\\b', '\f': '\\f', '\n': '\\n', '\r': '\\r', '\t': '\\t' };

/** @param {string} text */
function quote(text) {
  let out = '"';
  for (const ch of text) {
    const short = SHORT_ESCAPES[/** @type {keyof typeof SHORT_ESCAPES} */ (ch)];
    if (short) out += short;
    else if (ch < ' ') out += '\\u' + ch.charCodeAt(0).toString(16).padStart(4, '0');
    else out += ch;
  }
  return out + '"';
}

/** @param {unknown} value */
function isOmitted(value) {
  return value === undefined || typeof value === 'function' || typeof value === 'symbol';
}

/**
 * The canonical text of a JSON value: no whitespace, object members sorted by key in UTF-16
 * code-unit order, absent (undefined) members left out, null kept.
 * @param {unknown} value
 * @returns {string}
 */
export function canonicalJson(value) {
  if (value === null) return 'null';
  switch (typeof value) {
    case 'string':
      return quote(value);
    case 'boolean':
      return value ? 'true' : 'false';
    case 'number':
      if (!Number.isFinite(value)) throw new TypeError('canonical JSON has no form for ' + value);
      // Number-to-text in JS is the shortest decimal that reads back as the same number.
      return JSON.stringify(value);
    case 'object': {
      if (Array.isArray(value)) {
        return '[' + value.map((item) => (isOmitted(item) ? 'null' : canonicalJson(item))).join(',') + ']';
      }
      const record = /** @type {Record<string, unknown>} */ (value);
      const members = Object.keys(record)
        .filter((key) => !isOmitted(record[key]))
        .sort()
        .map((key) => quote(key) + ':' + canonicalJson(record[key]));
      return '{' + members.join(',') + '}';
    }
    default:
      throw new TypeError('canonical JSON has no form for a ' + typeof value);
  }
}

/**
 * The bytes a type definition's signature covers: its canonical JSON without `signature`,
 * every other member kept.
 * @param {Record<string, unknown>} definition
 * @returns {Uint8Array<ArrayBuffer>}
 */
export function signedTypeBytes(definition) {
  const { signature: _signature, ...signed } = definition;
  return new TextEncoder().encode(canonicalJson(signed));
}
