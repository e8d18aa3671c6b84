// What counts as a UUID: the id of a user-made type and the client id sent for signing. Plain
// ESM, like user-type-rules.js, so that the page and the signing service load this very file.

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/**
 * Whether `value` is a UUID in its text form: 36 characters, hex digits in either case, nothing
 * around them.
 * @param {unknown} value
 * @returns {value is string}
 */
export function isUuid(value) {
  return typeof value === 'string' && UUID.test(value);
}
