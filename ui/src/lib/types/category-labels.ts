// What each category of types is called, wherever types are listed by category. A category
// outside the table is called by its key.

const LABELS: Readonly<Record<string, string>> = {
  my: 'My Types',
  ai: 'AI',
  business: 'Business',
  product: 'Product',
  software: 'Software',
  workflow: 'Workflow'
};

export function hasOwnLabel(category: string): boolean {
  return Object.hasOwn(LABELS, category);
}

export function categoryLabel(category: string): string {
  return hasOwnLabel(category) ? LABELS[category] : category;
}
