// What the signing service refuses in a request: a body that is not {"typeDefinition", "clientId"}
// with a client id, or a definition that the type editor would never make. The rules for the
// definition and the client id are the page's own (ui/src/lib/types/).
import { definitionProblems } from '../../ui/src/lib/types/user-type-rules.js';
import { isUuid } from '../../ui/src/lib/types/uuid-text.js';

/**
 * Every reason not to sign; an empty list means the definition may be signed.
 * @param {Record<string, unknown>} body the request's JSON object
 * @param {ReadonlySet<string>} builtinIds ids of the built-in catalogue, in lower case
 * @returns {string[]}
 */
export function requestProblems(body, builtinIds) {
  const problems = Object.keys(body)
    .filter((k) => k !== 'typeDefinition' && k !== 'clientId')
    .map((k) => `The member "${k}" is not expected.`);
  if (!isUuid(body.clientId)) problems.push('The client id must be a UUID.');
  problems.push(...definitionProblems(body.typeDefinition, builtinIds));
  return problems;
}
