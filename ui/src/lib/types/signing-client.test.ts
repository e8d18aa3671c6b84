import { afterEach, describe, expect, it, vi } from 'vitest';
import { createSigningClient, SigningError, type UnsignedDefinition } from './signing-client';

const SERVICE_UNREACHABLE = 'The signing service could not be reached. Check your internet connection and try again.';
import { createClientIdSource, CLIENT_ID_KEY } from './client-id';

const definition: UnsignedDefinition = {
  id: '6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b',
  version: '1.0.0',
  name: 'Web Scraper',
  description: '',
  category: 'my',
  icon: '?',
  colors: { fill: '#f3f4f6', stroke: '#6b7280' },
  bpmnType: 'bpmn:Task',
  stepType: 'web-scraper',
  form: [],
  license: 'free'
};

const answer = (status: number, body: string) => async () => new Response(body, { status });

async function failure(promise: Promise<unknown>): Promise<SigningError> {
  try {
    await promise;
  } catch (error) {
    expect(error).toBeInstanceOf(SigningError);
    return error as SigningError;
  }
  throw new Error('expected a SigningError');
}

afterEach(() => vi.useRealTimers());

describe('requestTypeSignature', () => {
  it('posts only the definition and the client id as JSON, without credentials', async () => {
    const send = vi.fn(async (..._: Parameters<typeof fetch>) => new Response('{"signature":"sig"}', { status: 200 }));
    const sign = createSigningClient({ url: 'http://127.0.0.1:1/get_signature', fetch: send, clientId: () => 'client-1' });
    expect(await sign(definition)).toBe('sig');
    const [url, init] = send.mock.calls[0];
    expect(url).toBe('http://127.0.0.1:1/get_signature');
    expect(init?.method).toBe('POST');
    expect(init?.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(init?.credentials).toBe('omit');
    expect(JSON.parse(String(init?.body))).toEqual({ typeDefinition: definition, clientId: 'client-1' });
    expect(Object.keys(JSON.parse(String(init?.body)).typeDefinition)).toEqual(Object.keys(definition));
  });

  it.each([
    ['a refusal with error and details', answer(422, '{"error":"Bad type","details":["one","two"]}'), 'Bad type', 422, ['one', 'two']],
    ['a refusal whose body is not JSON', answer(500, '<html>'), 'Signing API error 500', 500, undefined],
    ['a refusal whose error is not a text', answer(403, '{"error":7,"details":"x"}'), 'Signing API error 403', 403, undefined],
    ['an empty signature', answer(200, '{"signature":""}'), 'Signing API returned an empty signature', undefined, undefined],
    ['no signature at all', answer(200, ''), 'Signing API returned an empty signature', undefined, undefined],
    ['the service does not answer (the web view says "Load failed")', async () => { throw new TypeError('Load failed'); }, SERVICE_UNREACHABLE, undefined, undefined],
    ['the service does not answer, without a message', async () => { throw new TypeError(''); }, SERVICE_UNREACHABLE, undefined, undefined],
    ['another failure with its own message', async () => { throw new Error('stream broke'); }, 'stream broke', undefined, undefined],
    ['another failure without a message', async () => { throw new Error(''); }, 'Network error. Check your internet connection and try again.', undefined, undefined]
  ])('%s', async (_, send, message, status, details) => {
    const error = await failure(createSigningClient({ fetch: send as typeof fetch, clientId: () => 'c' })(definition));
    expect(error.message).toBe(message);
    expect(error.status).toBe(status);
    expect(error.details).toEqual(details);
    expect(error.name).toBe('SigningError');
  });

  it('gives up after 10 s with the time-out text', async () => {
    vi.useFakeTimers();
    const send = (_: unknown, init?: RequestInit) =>
      new Promise<Response>((_, reject) => init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));
    const pending = failure(createSigningClient({ fetch: send as typeof fetch, clientId: () => 'c' })(definition));
    await vi.advanceTimersByTimeAsync(9_999);
    let settled = false;
    void pending.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect((await pending).message).toBe('Request timed out. Check your internet connection and try again.');
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('client id', () => {
  const memory = () => {
    const data = new Map<string, string>();
    return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
  };

  const uuid = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

  it('is made once, stored, and read back by a later page', () => {
    const storage = memory();
    let n = 0;
    const first = createClientIdSource(() => storage, () => uuid(++n));
    expect(first()).toBe(uuid(1));
    expect(first()).toBe(uuid(1));
    expect(storage.data.get(CLIENT_ID_KEY)).toBe(uuid(1));
    expect(createClientIdSource(() => storage, () => 'other')()).toBe(uuid(1));
  });

  it('without storage stays the same for the page and differs after a restart', () => {
    const refusing = { getItem: () => { throw new Error('denied'); }, setItem: () => {} };
    let n = 0;
    const page = createClientIdSource(() => refusing, () => uuid(++n));
    expect([page(), page()]).toEqual([uuid(1), uuid(1)]);
    expect(createClientIdSource(() => refusing, () => uuid(++n))()).toBe(uuid(2));
  });

  it.each([
    ['a UUID in capitals', 'A1B2C3D4-0001-4001-8001-00000000000F', 'A1B2C3D4-0001-4001-8001-00000000000F'],
    ['not a UUID', 'client-1', uuid(7)],
    ['a UUID with blanks around it', ` ${uuid(3)} `, uuid(7)],
    ['a UUID without its dashes', '00000000000040008000000000000003', uuid(7)],
    ['JSON of a UUID', JSON.stringify(uuid(3)), uuid(7)]
  ])('a stored id that is %s: %s', (_case, stored, sent) => {
    const storage = memory();
    storage.setItem(CLIENT_ID_KEY, stored);
    expect(createClientIdSource(() => storage, () => uuid(7))()).toBe(sent);
    expect(storage.data.get(CLIENT_ID_KEY)).toBe(sent);
  });
});
