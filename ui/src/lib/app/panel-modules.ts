import type { Component } from 'svelte';

type PanelModule = Promise<{ default: Component<any> }>;

/** The side panels by the name the app store shows them under, each loaded on first use. */
export const PANEL_MODULES: Readonly<Record<string, () => PanelModule>> = {
  help: () => import('$lib/panels/help/HelpPanel.svelte'),
  'diagram-library': () => import('$lib/panels/library/LibraryPanel.svelte'),
  types: () => import('$lib/panels/types/TypesPanel.svelte'),
  outline: () => import('$lib/panels/outline/OutlinePanel.svelte'),
  properties: () => import('$lib/panels/properties/PropertiesPanel.svelte')
};
