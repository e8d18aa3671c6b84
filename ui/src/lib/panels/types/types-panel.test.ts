import { describe, expect, it } from 'vitest';
import { builtinTypes } from '$lib/types/builtin-types';
import type { TypeDefinition } from '$lib/types/type-definition';
import { categoryViews, deleteQuestion, emptyListText, fieldCountText, usersOf } from './types-panel';

const builtins = builtinTypes as unknown as TypeDefinition[];
function grouped(types: TypeDefinition[]) {
  const map = new Map<string, TypeDefinition[]>();
  for (const t of types) map.set(t.category, [...(map.get(t.category) ?? []), t]);
  for (const [k, list] of map) map.set(k, [...list].sort((a, b) => a.name.localeCompare(b.name, 'en-US')));
  return map;
}
const mine = (name: string, extra: Partial<TypeDefinition> = {}) =>
  ({ id: `my-${name}`, name, description: '', category: 'my', form: [], ...extra }) as unknown as TypeDefinition;

describe('category list', () => {
  it('orders the six known categories first, then others by key, labelled in capitals', () => {
    const types = [...builtins, mine('Mine'), mine('Z', { category: 'zeta', id: 'z' }), mine('A', { category: 'alpha', id: 'a' })];
    const views = categoryViews(grouped(types), new Set(), '', 'en-US');
    expect(views.map((v) => v.label)).toEqual(['My Types', 'AI', 'Business', 'Product', 'Software', 'Workflow', 'ALPHA', 'ZETA']);
    expect(views.at(-1)!.switchLabel).toBe('Disable all zeta types');
  });

  it.each(['timer', 'TIMER', '  Timer  '])('searching %j leaves Workflow with Timer Start and Timer', (search) => {
    const views = categoryViews(grouped(builtins), new Set(), search, 'en-US');
    expect(views.map((v) => [v.label, v.shown.map((t) => t.name)])).toEqual([['Workflow', ['Timer', 'Timer Start']]]);
  });

  it('a search of blanks lists every type; one that matches nothing gives the no-match line as typed', () => {
    expect(categoryViews(grouped(builtins), new Set(), '   ').flatMap((v) => v.shown)).toHaveLength(builtins.length);
    expect(categoryViews(grouped(builtins), new Set(), ' zzz ')).toEqual([]);
    expect(emptyListText(' zzz ')).toBe('No types match " zzz ".');
    expect(emptyListText('')).toBe('No types loaded.');
  });

  it('the category switch counts the types the search hides', () => {
    const workflow = grouped(builtins).get('workflow')!;
    const timers = workflow.filter((t) => /timer/i.test(t.name)).map((t) => t.id);
    const views = categoryViews(grouped(builtins), new Set(timers), 'timer');
    expect(views[0]).toMatchObject({ switchOn: true, switchLabel: 'Disable all Workflow types' });
    expect(views[0].all).toHaveLength(workflow.length);
    const allOff = categoryViews(grouped(builtins), new Set(workflow.map((t) => t.id)), 'timer');
    expect(allOff[0]).toMatchObject({ switchOn: false, switchLabel: 'Enable all Workflow types' });
  });

  it('field counts', () => {
    expect([0, 1, 2].map((n) => fieldCountText(mine('x', { form: Array(n).fill({}) })))).toEqual(['0 fields', '1 field', '2 fields']);
  });
});

describe('the delete question', () => {
  const type = mine('Scraper', { stepType: 'scraper' });
  const elements = [{ businessObject: { stepType: 'scraper' } }, { businessObject: { stepType: 'other' } }, {}];

  it.each([
    [elements, 'Delete "Scraper"? This cannot be undone.\n\n1 element in the current diagram use this type and will revert to plain task rendering.'],
    [[...elements, ...elements], 'Delete "Scraper"? This cannot be undone.\n\n2 elements in the current diagram use this type and will revert to plain task rendering.'],
    [[], 'Delete "Scraper"? This cannot be undone.']
  ])('%#', (list, question) => expect(deleteQuestion(type.name, usersOf(type, () => list))).toBe(question));

  it('a type without a step type counts none; a failing count keeps what it had', () => {
    expect(usersOf(mine('x'), () => elements)).toBe(0);
    function* failing() {
      yield { businessObject: { stepType: 'scraper' } };
      throw new Error('registry gone');
    }
    expect(usersOf(type, failing)).toBe(1);
  });
});
