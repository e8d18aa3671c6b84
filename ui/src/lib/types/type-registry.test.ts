import { get } from 'svelte/store';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { MemoryStorage } from '../../../tests/fixtures/memory-storage';
import { sharedStorage } from '../../../tests/fixtures/shared-storage';
import { makeTestSigner, taskType, type UnsignedType } from '../../../tests/fixtures/test-signer';
import type { TypeDefinition } from './type-definition';
import { createTypeLists, DEFAULT_PALETTE_IDS } from './type-lists';
import { createTypeRegistry } from './type-registry';
import { TYPE_REGISTRY_KEY } from './type-registry-record';

let signer: Awaited<ReturnType<typeof makeTestSigner>>;

beforeAll(async () => {
  signer = await makeTestSigner();
});

const sign = (definition: UnsignedType) => signer.sign(definition) as Promise<TypeDefinition>;

function setup(storage = new MemoryStorage()) {
  const log = { error: vi.fn() };
  const registry = createTypeRegistry({ storage, verify: signer.verify, log });
  return { storage, log, registry, lists: createTypeLists(registry) };
}

const ids = (types: Iterable<TypeDefinition>) => [...types].map((t) => t.id);

describe('registration', () => {
  test('a verified definition is registered; a rejected one fails with the message and changes nothing', async () => {
    const { registry } = setup();
    const good = await sign(taskType());
    await registry.register(good);
    const before = get(registry);

    const forged = { ...(await sign(taskType({ id: 'forged-id', name: 'Forged' }))), name: 'Forged!' };
    await expect(registry.register(forged)).rejects.toThrow(
      'TypeDefinition "Forged!" (forged-id) has an invalid or missing signature. Type rejected.'
    );
    await expect(registry.registerUserType({ ...good, id: 'x', signature: '' })).rejects.toThrow(/\(x\) has an/);
    expect(get(registry)).toBe(before);
    expect(ids(get(registry).types.values())).toEqual([good.id]);
  });

  test('a re-registered id keeps its place', async () => {
    const { registry } = setup();
    const [a, b] = await Promise.all([sign(taskType({ stepType: 'same' })), sign(taskType({ stepType: 'same' }))]);
    await registry.register(a);
    await registry.register(b);
    const a2 = await sign({ ...a, signature: undefined, name: 'A again' } as unknown as UnsignedType);
    await registry.register(a2);
    expect(ids(get(registry).types.values())).toEqual([a.id, b.id]);
    expect(registry.getByStepType('same')).toBe(a2);
  });

  test('registerAll verifies concurrently but inserts in list order', async () => {
    const storage = new MemoryStorage();
    const definitions = await Promise.all([1, 2, 3, 4].map(() => sign(taskType())));
    const forged = { ...definitions[2], name: 'changed' };
    const list = [definitions[0], definitions[1], forged, definitions[3]];
    let inFlight = 0;
    let mostInFlight = 0;
    // The first definitions take longest, so verdicts arrive in reverse order.
    const verify = async (definition: unknown) => {
      inFlight++;
      mostInFlight = Math.max(mostInFlight, inFlight);
      await new Promise((resolve) => setTimeout(resolve, 40 - 10 * list.indexOf(definition as TypeDefinition)));
      inFlight--;
      return signer.verify(definition);
    };
    const log = { error: vi.fn() };
    const registry = createTypeRegistry({ storage, verify, log });
    await registry.registerAll(list);

    expect(mostInFlight).toBe(4);
    expect(ids(get(registry).types.values())).toEqual([definitions[0].id, definitions[1].id, definitions[3].id]);
    expect(log.error.mock.calls).toEqual([
      ['[TypeRegistry]', `TypeDefinition "changed" (${forged.id}) has an invalid or missing signature. Type rejected.`]
    ]);
    expect(storage.writes).toBe(0);
  });

  test('every change publishes a new state and leaves the old one as it was', async () => {
    const { registry } = setup();
    const states: unknown[] = [];
    registry.subscribe((s) => states.push(s));
    const first = get(registry);
    await registry.register(await sign(taskType()));
    registry.disable('x');
    expect(states).toHaveLength(3);
    expect(first.types.size).toBe(0);
    expect(first.disabledIds.size).toBe(0);
  });
});

describe('lookups', () => {
  test('take the first match in registration order and include disabled types', async () => {
    const { registry } = setup();
    const defs = await Promise.all([
      sign(taskType({ bpmnType: 'bpmn:StartEvent', stepType: undefined, name: 'Start' })),
      sign(taskType({ bpmnType: 'bpmn:StartEvent', stepType: undefined, eventDefinitionType: 'bpmn:TimerEventDefinition' })),
      sign(taskType({ bpmnType: 'bpmn:StartEvent', stepType: undefined, name: 'Second start' })),
      sign(taskType({ stepType: 'review' })),
      sign(taskType({ stepType: 'review' }))
    ]);
    await registry.registerAll(defs);
    registry.disable(defs[0].id);

    expect(registry.getByBpmnTypeAndEvent('bpmn:StartEvent')).toBe(defs[0]);
    expect(registry.getByBpmnTypeAndEvent('bpmn:StartEvent', 'bpmn:TimerEventDefinition')).toBe(defs[1]);
    expect(registry.getByBpmnTypeAndEvent('bpmn:StartEvent', 'bpmn:SignalEventDefinition')).toBeUndefined();
    expect(registry.getByStepType('review')).toBe(defs[3]);
    expect(registry.getByStepType('Review')).toBeUndefined();
    expect(registry.getByStepType('')).toBeUndefined();
    expect(registry.getById(defs[4].id)).toBe(defs[4]);
  });
});

describe('enable, disable and the stored record', () => {
  test('switching types writes the whole record every time and a new page reads it', async () => {
    const { registry, storage } = setup();
    registry.disable('b');
    registry.disable('a');
    registry.disable('a');
    registry.setPaletteIds(['p1', 'p2']);
    registry.setQuickBarIds(['q']);
    registry.enable('b');
    registry.enable('never-disabled');
    expect(storage.writes).toBe(7);
    expect(storage.items.get(TYPE_REGISTRY_KEY)).toBe(
      '{"disabledIds":["a"],"quickBarIds":["q"],"paletteIds":["p1","p2"]}'
    );
    expect(registry.isEnabled('a')).toBe(false);
    expect(registry.isEnabled('b')).toBe(true);

    const next = setup(storage).registry;
    expect(next.isEnabled('a')).toBe(false);
    // p1 and p2 name no registered type: the lists leave them out, the stored record keeps them.
    expect(get(next).paletteIds).toEqual([]);
    next.disable('c');
    expect(storage.json(TYPE_REGISTRY_KEY)).toMatchObject({ paletteIds: ['p1', 'p2'] });
  });

  test('a record with only some members fills in the rest on the next write', () => {
    const storage = new MemoryStorage({ [TYPE_REGISTRY_KEY]: '{"disabledIds":["x"]}' });
    const { registry } = setup(storage);
    expect(registry.isEnabled('x')).toBe(false);
    expect(get(registry)).toMatchObject({ quickBarIds: [], paletteIds: [] });
    registry.setQuickBarIds([]);
    expect(storage.json(TYPE_REGISTRY_KEY)).toEqual({ disabledIds: ['x'], quickBarIds: [], paletteIds: [] });
    expect(storage.items.has(`${TYPE_REGISTRY_KEY}-backup`)).toBe(false);
  });

  test.each([
    ['not JSON', '{"disabledIds":', { disabledIds: [], quickBarIds: [], paletteIds: [] }],
    ['not an object', '[1,2]', { disabledIds: [], quickBarIds: [], paletteIds: [] }],
    ['a member that is not a list', '{"disabledIds":5,"quickBarIds":["q"]}', { disabledIds: [], quickBarIds: [], paletteIds: [] }],
    ['a list with non-texts', '{"disabledIds":["a",3,null]}', { disabledIds: ['a'], quickBarIds: [], paletteIds: [] }]
  ])('a stored record that is %s still starts the page and is kept under the backup key', (_name, text, lists) => {
    const storage = new MemoryStorage({ [TYPE_REGISTRY_KEY]: text });
    const { registry } = setup(storage);
    const state = get(registry);
    expect({ disabledIds: [...state.disabledIds], quickBarIds: state.quickBarIds, paletteIds: state.paletteIds }).toEqual(
      lists
    );
    expect(storage.items.get(`${TYPE_REGISTRY_KEY}-backup`)).toBe(text);
    registry.disable('z');
    expect(storage.items.get(`${TYPE_REGISTRY_KEY}-backup`)).toBe(text);
  });

  test('a storage that refuses reads and writes leaves the defaults and keeps changes in memory', () => {
    const storage = new MemoryStorage({ [TYPE_REGISTRY_KEY]: '{"disabledIds":["x"]}' });
    storage.refuseReads = true;
    storage.refuseWrites = true;
    const { registry } = setup(storage);
    expect(registry.isEnabled('x')).toBe(true);
    registry.disable('y');
    expect(registry.isEnabled('y')).toBe(false);
  });

  test('unregistering a user type removes it everywhere with one write', async () => {
    const { registry, storage, lists } = setup();
    const [mine, other] = await Promise.all([sign(taskType()), sign(taskType())]);
    await registry.registerAll([mine, other]);
    registry.disable(mine.id);
    registry.setPaletteIds([mine.id, other.id]);
    registry.setQuickBarIds([mine.id]);
    const writes = storage.writes;

    registry.unregisterUserType(mine.id);
    expect(storage.writes).toBe(writes + 1);
    expect(storage.json(TYPE_REGISTRY_KEY)).toEqual({ disabledIds: [], quickBarIds: [], paletteIds: [other.id] });
    expect(registry.getById(mine.id)).toBeUndefined();
    expect(ids(get(lists.paletteTypes))).toEqual([other.id]);
  });
});

describe('derived lists', () => {
  async function registryWith(names: string[], extra: Partial<UnsignedType>[] = []) {
    const context = setup();
    const defs = await Promise.all(names.map((name, i) => sign(taskType({ name, ...extra[i] }))));
    await context.registry.registerAll(defs);
    return { ...context, defs };
  }

  test('enabledTypes: sorted by name, stable for equal names, without disabled types', async () => {
    const { registry, lists, defs } = await registryWith(['beta', 'Decision', 'alpha', 'Decision', 'gamma']);
    registry.disable(defs[4].id);
    expect(get(lists.enabledTypes).map((t) => t.name)).toEqual(['alpha', 'beta', 'Decision', 'Decision']);
    expect(ids(get(lists.enabledTypes)).slice(2)).toEqual([defs[1].id, defs[3].id]);
  });

  test('typesByCategory: one sorted list per present category, disabled types included', async () => {
    const { registry, lists, defs } = await registryWith(['b', 'a', 'c'], [{ category: 'ai' }, { category: 'my' }, { category: 'ai' }]);
    registry.disable(defs[0].id);
    const groups = get(lists.typesByCategory);
    expect([...groups.keys()].sort()).toEqual(['ai', 'my']);
    expect(groups.get('ai')!.map((t) => t.name)).toEqual(['b', 'c']);
  });

  test('paletteTypes follows paletteIds, leaving out unknown and disabled ids', async () => {
    const { registry, lists, defs } = await registryWith(['a', 'b', 'c']);
    registry.setPaletteIds([defs[2].id, 'gone', defs[0].id, defs[1].id]);
    registry.disable(defs[1].id);
    expect(ids(get(lists.paletteTypes))).toEqual([defs[2].id, defs[0].id]);
  });

  test('an empty paletteIds stands for the default palette', async () => {
    const context = setup();
    const defaults = await Promise.all(DEFAULT_PALETTE_IDS.map((id) => sign(taskType({ id }))));
    await context.registry.registerAll([...defaults].reverse());
    expect(ids(get(context.lists.paletteTypes))).toEqual(DEFAULT_PALETTE_IDS);
    context.registry.disable(DEFAULT_PALETTE_IDS[2]);
    expect(ids(get(context.lists.paletteTypes))).toEqual([0, 1, 3].map((i) => DEFAULT_PALETTE_IDS[i]));
  });
});

describe('the stored record as read', () => {
  const TASK = DEFAULT_PALETTE_IDS[2];
  async function started(text: string | null, storage = new MemoryStorage(text === null ? {} : { [TYPE_REGISTRY_KEY]: text })) {
    const context = setup(storage);
    const defaults = await Promise.all([...DEFAULT_PALETTE_IDS, 'rule', 'skill'].map((id) => sign(taskType({ id }))));
    await context.registry.registerAll(defaults);
    return context;
  }

  test.each([
    ['a duplicated id', { paletteIds: [TASK, TASK] }, [TASK], [TASK]],
    ['duplicates among others', { paletteIds: ['rule', TASK, 'rule', TASK, 'skill'] }, ['rule', TASK, 'skill'], ['rule', TASK, 'skill']],
    ['an unknown id among known ones', { paletteIds: ['gone', 'rule'] }, ['rule'], ['rule']],
    ['only unknown ids, which count as empty', { paletteIds: ['gone', 'also-gone'] }, [], DEFAULT_PALETTE_IDS],
    ['only a duplicated unknown id', { paletteIds: ['gone', 'gone'] }, [], DEFAULT_PALETTE_IDS]
  ])('%s', async (_case, stored, paletteIds, shown) => {
    const { registry, lists, storage } = await started(JSON.stringify({ disabledIds: [], quickBarIds: [], ...stored }));
    expect(get(registry).paletteIds).toEqual(paletteIds);
    expect(ids(get(lists.paletteTypes))).toEqual(shown);
    expect(storage.items.has(`${TYPE_REGISTRY_KEY}-backup`)).toBe(false);
  });

  test('duplicated and unknown quick-bar ids are dropped as well; a disabled id counts once', async () => {
    const { registry } = await started('{"disabledIds":["rule","rule"],"quickBarIds":["skill","gone","skill"],"paletteIds":[]}');
    expect(get(registry).quickBarIds).toEqual(['skill']);
    expect([...get(registry).disabledIds]).toEqual(['rule']);
    registry.enable('rule');
    expect(registry.isEnabled('rule')).toBe(true);
  });

  test('the next write stores each id once and keeps ids of types this window does not know', async () => {
    const { registry, storage } = await started('{"disabledIds":["mine-elsewhere"],"quickBarIds":[],"paletteIds":["rule","rule","not-here"]}');
    registry.disable('skill');
    expect(storage.json(TYPE_REGISTRY_KEY)).toEqual({
      disabledIds: ['mine-elsewhere', 'skill'],
      quickBarIds: [],
      paletteIds: ['rule', 'not-here']
    });
  });

  test('two windows switch off different types: both stay off, and each shows the other\'s switch', async () => {
    const shared = sharedStorage();
    const a = shared.window();
    const b = shared.window();
    const first = createTypeRegistry({ storage: a.storage, watch: a.watch, verify: signer.verify, log: { error: vi.fn() } });
    const second = createTypeRegistry({ storage: b.storage, watch: b.watch, verify: signer.verify, log: { error: vi.fn() } });
    first.disable('rule');
    second.disable('skill');
    expect(shared.storage.json(TYPE_REGISTRY_KEY)).toMatchObject({ disabledIds: ['rule', 'skill'] });
    expect([first.isEnabled('rule'), first.isEnabled('skill'), second.isEnabled('rule')]).toEqual([false, false, false]);
    second.setPaletteIds(['rule']);
    first.enable('rule');
    expect(shared.storage.json(TYPE_REGISTRY_KEY)).toEqual({ disabledIds: ['skill'], quickBarIds: [], paletteIds: ['rule'] });
    const restarted = createTypeRegistry({ storage: shared.storage, verify: signer.verify, log: { error: vi.fn() } });
    expect([restarted.isEnabled('rule'), restarted.isEnabled('skill')]).toEqual([true, false]);
  });

  test('an unreadable record with a full storage is left as it is; the switch lives in memory and the console says so', async () => {
    const storage = new MemoryStorage({ [TYPE_REGISTRY_KEY]: '{"disabledIds":["rule"' });
    storage.refuseWrites = true;
    const { registry, log } = await started(null, storage);
    registry.disable('skill');
    expect(registry.isEnabled('skill')).toBe(false);
    expect(storage.items.get(TYPE_REGISTRY_KEY)).toBe('{"disabledIds":["rule"');
    expect(log.error).toHaveBeenCalledWith(expect.stringMatching(/^\[TypeRegistry\] The stored "qel-type-registry-v1" could not be read/));
  });
});
