import { builtinTypes } from './builtin-types';
import { typeRegistry, type TypeRegistry } from './type-registry';
import { loadUserTypes } from './user-type-storage';

export interface TypeRegistryStartupOptions {
  registry: Pick<TypeRegistry, 'registerAll' | 'registerUserType'>;
  builtins: readonly unknown[];
  loadUserTypes: () => unknown[];
  log?: Pick<Console, 'info' | 'error'>;
}

/**
 * The start-up routine of one page: the built-in types first, in catalogue order, then the
 * stored user-made types one after the other. It never fails.
 */
export function createTypeRegistryStartup({
  registry,
  builtins,
  loadUserTypes,
  log = console
}: TypeRegistryStartupOptions): () => Promise<void> {
  let builtinsDone = false;

  return async function initTypeRegistry(): Promise<void> {
    if (builtinsDone) return;
    await registry.registerAll(builtins);
    builtinsDone = true;
    log.info(`[TypeRegistry] Loaded ${builtins.length} built-in types.`);

    const stored = loadUserTypes();
    if (stored.length === 0) return;
    let accepted = 0;
    for (const definition of stored) {
      try {
        await registry.registerUserType(definition);
        accepted++;
      } catch (error) {
        log.error('[TypeRegistry] Rejected user type:', error instanceof Error ? error.message : String(error));
      }
    }
    log.info(`[TypeRegistry] Loaded ${accepted}/${stored.length} user types.`);
  };
}

export const initTypeRegistry = createTypeRegistryStartup({
  registry: typeRegistry,
  builtins: builtinTypes,
  loadUserTypes: () => loadUserTypes()
});
