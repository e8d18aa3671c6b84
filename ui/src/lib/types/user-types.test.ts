import { describe, expect, test } from 'vitest';
import type { TypeDefinition } from './type-definition';
import { UserTypeStorageError } from './user-type-storage';
import { deleteUserType, saveUserType } from './user-types';

const signed = { id: 'mine', name: 'Mine', signature: 'sig' } as unknown as TypeDefinition;

/** A stored list and a registry that write down what is asked of them, in order. */
function homes(refusing = false) {
  const calls: string[] = [];
  const write = (name: string) => (arg: { id?: string } | string) => {
    if (refusing) throw new UserTypeStorageError('The type could not be saved: the local storage refused it.');
    calls.push(`${name} ${typeof arg === 'string' ? arg : arg.id}`);
  };
  return {
    calls,
    store: { add: write('store.add'), update: write('store.update'), remove: write('store.remove') },
    registry: {
      registerUserType: async (definition: unknown) => void calls.push(`register ${(definition as TypeDefinition).id}`),
      unregisterUserType: (id: string) => void calls.push(`unregister ${id}`)
    }
  };
}

describe('the stored list and the registry change together, the stored list first', () => {
  test.each([
    ['saving a new type', false, ['store.add mine', 'register mine']],
    ['saving an edited type', true, ['store.update mine', 'unregister mine', 'register mine']]
  ])('%s', async (_case, replacing, calls) => {
    const h = homes();
    await saveUserType(h, signed, replacing);
    expect(h.calls).toEqual(calls);
  });

  test('deleting a type', () => {
    const h = homes();
    deleteUserType(h, 'mine');
    expect(h.calls).toEqual(['store.remove mine', 'unregister mine']);
  });
});

describe('a storage that refuses', () => {
  test.each([false, true])('leaves the registry alone when saving (replacing: %s), and says why', async (replacing) => {
    const h = homes(true);
    await expect(saveUserType(h, signed, replacing)).rejects.toThrow('the local storage refused it');
    expect(h.calls).toEqual([]);
  });

  test('still takes a deleted type out of this window', () => {
    const h = homes(true);
    expect(() => deleteUserType(h, 'mine')).not.toThrow();
    expect(h.calls).toEqual(['unregister mine']);
  });
});
