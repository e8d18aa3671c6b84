import { isPlainObject, readStoredJson, writeStoredJson, type KeyValueStorage } from '$lib/storage/stored-json';

export const TYPE_REGISTRY_KEY = 'qel-type-registry-v1';

/** The user's choices about types, as stored. The definitions themselves are never stored here. */
export interface TypeRegistryRecord {
  disabledIds: string[];
  quickBarIds: string[];
  paletteIds: string[];
}

const MEMBERS = ['disabledIds', 'quickBarIds', 'paletteIds'] as const;

function emptyRecord(): TypeRegistryRecord {
  return { disabledIds: [], quickBarIds: [], paletteIds: [] };
}

/** Lays the stored members over the defaults; a member that is not a list of texts keeps only its texts. */
export function readTypeRegistryRecord(storage: KeyValueStorage | null): TypeRegistryRecord {
  const stored = readStoredJson(storage, TYPE_REGISTRY_KEY, (json) => {
    const record = emptyRecord();
    if (!isPlainObject(json)) return { value: record, complete: false };
    let complete = true;
    for (const name of MEMBERS) {
      const member = json[name];
      if (member === undefined) continue;
      const list = Array.isArray(member) ? member : [];
      const texts = list.filter((id): id is string => typeof id === 'string');
      if (!Array.isArray(member) || texts.length !== list.length) complete = false;
      record[name] = texts;
    }
    return { value: record, complete };
  });
  return stored ?? emptyRecord();
}

export function writeTypeRegistryRecord(storage: KeyValueStorage | null, record: TypeRegistryRecord): void {
  writeStoredJson(storage, TYPE_REGISTRY_KEY, {
    disabledIds: [...record.disabledIds],
    quickBarIds: [...record.quickBarIds],
    paletteIds: [...record.paletteIds]
  });
}
