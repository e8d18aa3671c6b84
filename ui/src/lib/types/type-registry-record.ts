import { isPlainObject, type StoredReading } from '$lib/storage/stored-json';

export const TYPE_REGISTRY_KEY = 'qel-type-registry-v1';

/** The user's choices about types, as stored. The definitions themselves are never stored here. */
export interface TypeRegistryRecord {
  disabledIds: string[];
  quickBarIds: string[];
  paletteIds: string[];
}

const MEMBERS = ['disabledIds', 'quickBarIds', 'paletteIds'] as const;

export function emptyTypeRegistryRecord(): TypeRegistryRecord {
  return { disabledIds: [], quickBarIds: [], paletteIds: [] };
}

/** Each id once, in the order of its first place. */
export const withoutDuplicates = (ids: readonly string[]): string[] => [...new Set(ids)];

/**
 * Lays the stored members over the defaults. A member that is not a list of texts keeps only
 * its texts (the record then counts as not understood in full); a repeated id keeps its first place.
 */
export function readTypeRegistryRecord(json: unknown): StoredReading<TypeRegistryRecord> {
  const record = emptyTypeRegistryRecord();
  if (!isPlainObject(json)) return { value: record, complete: false };
  let complete = true;
  for (const name of MEMBERS) {
    const member = json[name];
    if (member === undefined) continue;
    const list = Array.isArray(member) ? member : [];
    const texts = list.filter((id): id is string => typeof id === 'string');
    if (!Array.isArray(member) || texts.length !== list.length) complete = false;
    record[name] = withoutDuplicates(texts);
  }
  return { value: record, complete };
}

/** The stored form: exactly the three members, in this order. */
export function typeRegistryJson(record: TypeRegistryRecord): TypeRegistryRecord {
  return {
    disabledIds: withoutDuplicates(record.disabledIds),
    quickBarIds: withoutDuplicates(record.quickBarIds),
    paletteIds: withoutDuplicates(record.paletteIds)
  };
}
