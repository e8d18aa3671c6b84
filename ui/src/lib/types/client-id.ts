// The id this storage sends with every signing request; loaded with the first request.
import { pageStorage, type KeyValueStorage } from '$lib/storage/stored-json';
import { isUuid } from './uuid-text.js';

export const CLIENT_ID_KEY = 'qel-client-id';

export function createClientIdSource(storage: () => KeyValueStorage | null = pageStorage, uuid: () => string = () => crypto.randomUUID()) {
  let id: string | undefined;
  return function clientId(): string {
    if (id !== undefined) return id;
    try {
      const store = storage();
      if (!store) throw new Error('no local storage');
      const stored = store.getItem(CLIENT_ID_KEY);
      // A stored id the service would refuse is replaced, or no type could ever be signed.
      if (isUuid(stored)) return (id = stored);
      const made = uuid();
      store.setItem(CLIENT_ID_KEY, made);
      return (id = made);
    } catch {
      // Without storage a fresh id serves for the rest of this page's life.
      return (id = uuid());
    }
  };
}

export const clientId = createClientIdSource();
