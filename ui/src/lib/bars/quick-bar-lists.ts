// What the quick bar offers: the Group type, and the enabled types of the other categories.
import { categoryLabel } from '$lib/types/category-labels';
import type { TypeDefinition } from '$lib/types/type-definition';

export const GROUP_TYPE_ID = 'a1b2c3d4-0001-0005-0001-000000000002';

export interface QuickCategory {
  category: string;
  label: string;
  glyph: string;
}

const quick = (category: string, glyph: string): QuickCategory => ({ category, label: categoryLabel(category), glyph });

export const QUICK_CATEGORIES: readonly QuickCategory[] = [
  quick('my', '\u25C6'),
  quick('ai', '\u25B2'),
  quick('business', '\u25A6'),
  quick('software', '\u25CF'),
  quick('product', '\u25FC')
];

export const categoryTooltip = (category: QuickCategory) => `${category.label} types`;

export interface CategoryList extends QuickCategory {
  types: TypeDefinition[];
}

/** The categories with something to offer, in the bar's order; each list keeps the order given. */
export function categoryListsOf(enabled: readonly TypeDefinition[]): CategoryList[] {
  return QUICK_CATEGORIES.map((category) => ({
    ...category,
    types: enabled.filter((type) => type.category === category.category && type.id !== GROUP_TYPE_ID)
  })).filter((list) => list.types.length > 0);
}
