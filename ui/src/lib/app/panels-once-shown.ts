/** The panels shown so far, given the one shown now each time it changes; a panel once shown stays in. */
export function panelsOnceShown() {
  const names = new Set<string>();
  return {
    with(active: string | null): ReadonlySet<string> {
      if (active !== null) names.add(active);
      return new Set(names);
    }
  };
}
