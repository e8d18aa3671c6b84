// What the Types panel lists: categories in their fixed order, filtered by the search, with the
// texts of their switches; and the question asked before a user-made type is deleted.
import { categoryLabel, hasOwnLabel } from '$lib/types/category-labels';
import type { TypeDefinition } from '$lib/types/type-definition';

/** The panel's order of the categories; every other category follows them. */
const CATEGORY_ORDER: readonly string[] = ['my', 'ai', 'business', 'product', 'software', 'workflow'];

export const INITIALLY_COLLAPSED: readonly string[] = CATEGORY_ORDER;

/** A category without a label of its own is headed by its key in capitals. */
const headingOf = (key: string) => (hasOwnLabel(key) ? categoryLabel(key) : key.toUpperCase());

export interface CategoryView {
  key: string;
  label: string;
  /** The category's types that match the search, in name order. */
  shown: TypeDefinition[];
  /** On while any type of the category is enabled, matching the search or not. */
  switchOn: boolean;
  switchLabel: string;
  all: TypeDefinition[];
}

function categoryOrder(locale: string | undefined) {
  const collator = new Intl.Collator(locale);
  const rank = (key: string) => {
    const at = CATEGORY_ORDER.indexOf(key);
    return at === -1 ? CATEGORY_ORDER.length : at;
  };
  return (a: string, b: string) => rank(a) - rank(b) || (rank(a) === CATEGORY_ORDER.length ? collator.compare(a, b) : 0);
}

export function categoryViews(
  byCategory: ReadonlyMap<string, TypeDefinition[]>,
  disabledIds: ReadonlySet<string>,
  search: string,
  locale?: string
): CategoryView[] {
  const query = search.trim().toLowerCase();
  const matches = (type: TypeDefinition) =>
    query === '' || type.name.toLowerCase().includes(query) || (type.description ?? '').toLowerCase().includes(query);
  return [...byCategory.keys()]
    .sort(categoryOrder(locale))
    .flatMap((key) => {
      const all = byCategory.get(key) ?? [];
      const shown = all.filter(matches);
      if (shown.length === 0) return [];
      const switchOn = all.some((type) => !disabledIds.has(type.id));
      const switchLabel = `${switchOn ? 'Disable' : 'Enable'} all ${categoryLabel(key)} types`;
      return [{ key, label: headingOf(key), shown, all, switchOn, switchLabel }];
    });
}

export function emptyListText(search: string): string {
  return search !== '' ? `No types match "${search}".` : 'No types loaded.';
}

export function fieldCountText(type: TypeDefinition): string {
  const n = type.form.length;
  return `${n} ${n === 1 ? 'field' : 'fields'}`;
}

interface RegistryElement {
  businessObject?: { stepType?: unknown; [property: string]: unknown };
}

/** How many elements use the type's step type; a failure while counting keeps the count so far. */
export function usersOf(type: TypeDefinition, elements: () => Iterable<RegistryElement>): number {
  if (!type.stepType) return 0;
  let n = 0;
  try {
    for (const element of elements()) if (element.businessObject?.stepType === type.stepType) n++;
  } catch {
    // the count so far stands
  }
  return n;
}

export function deleteQuestion(name: string, users: number): string {
  const base = `Delete "${name}"? This cannot be undone.`;
  if (users <= 0) return base;
  return `${base}\n\n${users} ${users === 1 ? 'element' : 'elements'} in the current diagram use this type and will revert to plain task rendering.`;
}
