import { afterEach, describe, expect, it, vi } from 'vitest';
import { handleError } from './hooks.client';

describe('client error hook', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['an error object keeps its own message', new Error('Not found: /index.html'), 'Not Found', 'Not found: /index.html'],
    ['anything else gets the kit message', 'boom', 'Internal Error', 'Internal Error']
  ])('%s and is written to the console', (_name, error, message, shown) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const result = handleError({ error, message, status: 404, event: {} as never });
    expect(result).toEqual({ message: shown });
    expect(log).toHaveBeenCalledWith(error);
  });
});
