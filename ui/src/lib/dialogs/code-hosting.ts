import { DEFAULT_CODE_HOSTING, type CodeHosting } from './open-url';

/**
 * The code-hosting settings in force. End-to-end tests, which run only under automation, point
 * them at a local server through `window.qelAutomation.codeHosting`.
 */
export function codeHosting(): CodeHosting {
  return globalThis.window?.qelAutomation?.codeHosting ?? DEFAULT_CODE_HOSTING;
}
