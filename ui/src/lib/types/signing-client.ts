// Asks the type-signing service to sign a user-made type definition.
import type { TypeDefinition } from './type-definition';

export const SIGNING_SERVICE_URL: string = __SIGNING_SERVICE_URL__;
export const SIGNING_TIMEOUT_MS = 10_000;

export class SigningError extends Error {
  override name = 'SigningError';
  constructor(
    message: string,
    readonly status?: number,
    readonly details?: string[]
  ) {
    super(message);
  }
}

export type UnsignedDefinition = Omit<TypeDefinition, 'signature'>;

export interface SigningClientOptions {
  url?: string;
  fetch?: typeof fetch;
  clientId?: () => string | Promise<string>;
  timeoutMs?: number;
}

async function bodyOf(response: Response): Promise<Record<string, unknown>> {
  try {
    const json: unknown = await response.json();
    return typeof json === 'object' && json !== null && !Array.isArray(json) ? (json as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

const loadClientId = async () => (await import('./client-id')).clientId();

export function createSigningClient({
  url = SIGNING_SERVICE_URL,
  fetch: send = (...args) => globalThis.fetch(...args),
  clientId = loadClientId,
  timeoutMs = SIGNING_TIMEOUT_MS
}: SigningClientOptions = {}) {
  return async function requestTypeSignature(typeDefinition: UnsignedDefinition): Promise<string> {
    const id = await clientId();
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, timeoutMs);
    try {
      const response = await send(url, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ typeDefinition, clientId: id }),
        signal: controller.signal,
        credentials: 'omit'
      });
      const body = await bodyOf(response);
      if (response.status < 200 || response.status > 299) {
        const message = typeof body.error === 'string' ? body.error : `Signing API error ${response.status}`;
        const details = Array.isArray(body.details) ? body.details.map((d) => String(d)) : undefined;
        throw new SigningError(message, response.status, details);
      }
      if (typeof body.signature !== 'string' || body.signature === '') {
        throw new SigningError('Signing API returned an empty signature');
      }
      return body.signature;
    } catch (error) {
      if (error instanceof SigningError) throw error;
      if (timedOut) throw new SigningError('Request timed out. Check your internet connection and try again.');
      // How the web view's fetch reports that no answer came: no connection, refused, reset.
      if (error instanceof TypeError) throw new SigningError('The signing service could not be reached. Check your internet connection and try again.');
      const message = error instanceof Error && error.message ? error.message : '';
      throw new SigningError(message || 'Network error. Check your internet connection and try again.');
    } finally {
      clearTimeout(timer);
    }
  };
}

export const requestTypeSignature = createSigningClient();
