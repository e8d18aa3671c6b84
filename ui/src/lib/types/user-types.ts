// A user-made type lives in two places: the stored list, from which every window registers it
// at its start, and this window's registry. Saving and deleting change both, the stored list first.
import type { TypeDefinition } from './type-definition';
import { typeRegistry, type TypeRegistry } from './type-registry';
import { userTypeStore, type UserTypeStore } from './user-type-storage';

export interface UserTypeSaving {
  store: Pick<UserTypeStore, 'add' | 'update'>;
  registry: Pick<TypeRegistry, 'registerUserType' | 'unregisterUserType'>;
}

export interface UserTypeDeleting {
  store: Pick<UserTypeStore, 'remove'>;
  registry: Pick<TypeRegistry, 'unregisterUserType'>;
}

/** The page's stored list and registry. */
export const pageUserTypes: UserTypeSaving & UserTypeDeleting = { store: userTypeStore, registry: typeRegistry };

/**
 * Stores a signed definition, new or in place of the one with its id, and registers it. When the
 * storage refuses, the error goes to the caller and the registry is left as it was.
 */
export async function saveUserType({ store, registry }: UserTypeSaving, signed: TypeDefinition, replacing: boolean): Promise<void> {
  if (replacing) {
    store.update(signed);
    registry.unregisterUserType(signed.id);
  } else store.add(signed);
  await registry.registerUserType(signed);
}

/** Deletes the type; when the storage refuses (the store logs it), this window drops the type all the same. */
export function deleteUserType({ store, registry }: UserTypeDeleting, id: string): void {
  try {
    store.remove(id);
  } catch {
    // logged by the store
  }
  registry.unregisterUserType(id);
}
