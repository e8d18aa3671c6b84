import type { Readable } from 'svelte/store';
import { isPlainObject, pageStorage, type KeyValueStorage, type StoredReading } from '$lib/storage/stored-json';
import { createStoredRecord, type StorageWatch } from '$lib/storage/stored-record';
import { baseName } from './document-names';

export const APP_STATE_KEY = 'diagram-app-state';
const MAX_RECENT_FILES = 10;

export interface RecentFile {
  path: string;
  name: string;
  /** Milliseconds since the epoch. */
  openedAt: number;
}

/** "properties", "types", "diagram-library" (the Library), "outline" or "help". */
export type PanelName = string;

// The Help panel was stored as "library" before it had its own name; what older versions stored opens it still.
const OLDER_PANEL_NAMES: Readonly<Record<string, PanelName>> = { library: 'help' };

export interface AppState {
  recentFiles: RecentFile[];
  activePanel: PanelName | null;
  zoom: number;
}

export interface AppStore extends Readable<AppState> {
  addRecentFile(path: string): void;
  setActivePanel(panel: PanelName | null): void;
  togglePanel(): void;
  toggleHelp(): void;
  toggleTypes(): void;
  toggleDiagramLibrary(): void;
  toggleOutline(): void;
  setZoom(zoom: number): void;
}

function defaultAppState(): AppState {
  return { recentFiles: [], activePanel: null, zoom: 1 };
}

function isRecentFile(value: unknown): value is RecentFile {
  return (
    isPlainObject(value) &&
    typeof value.path === 'string' &&
    typeof value.name === 'string' &&
    typeof value.openedAt === 'number' &&
    Number.isFinite(value.openedAt)
  );
}

/** Reads the stored state, taking the older `panelVisible` and `libraryVisible` into account. */
export function readAppState(json: unknown): StoredReading<AppState> {
  const state = defaultAppState();
  if (!isPlainObject(json)) return { value: state, complete: false };
  let complete = true;

  const { activePanel, recentFiles, zoom } = json;
  if (typeof activePanel === 'string') state.activePanel = Object.hasOwn(OLDER_PANEL_NAMES, activePanel) ? OLDER_PANEL_NAMES[activePanel] : activePanel;
  else if (activePanel !== undefined && activePanel !== null) complete = false;
  if (state.activePanel === null && json.panelVisible === true) state.activePanel = 'properties';
  if (state.activePanel === null && json.libraryVisible === true) state.activePanel = 'help';

  if (Array.isArray(recentFiles)) {
    state.recentFiles = recentFiles.filter(isRecentFile);
    if (state.recentFiles.length !== recentFiles.length) complete = false;
  } else if (recentFiles !== undefined) complete = false;

  if (typeof zoom === 'number' && Number.isFinite(zoom)) state.zoom = zoom;
  else if (zoom !== undefined) complete = false;

  return { value: state, complete };
}

export function createAppStore(storage: KeyValueStorage | null, now: () => number = Date.now, watch?: StorageWatch): AppStore {
  // The recent files are shared by every window: a change starts from the list as stored now,
  // and what another window stores shows here too. The open panel is each window's own; the
  // last one chosen is what the next window starts with.
  const state = createStoredRecord<AppState>({
    storage,
    key: APP_STATE_KEY,
    read: readAppState,
    empty: defaultAppState,
    toJson: ({ recentFiles, activePanel, zoom }) => ({ recentFiles, activePanel, zoom }),
    merge: (stored, own) => ({ ...stored, activePanel: own.activePanel, zoom: own.zoom }),
    watch,
    prefix: '[AppState]'
  });
  const change = (next: (s: AppState) => AppState) => state.update(next);

  const toggle = (panel: PanelName) =>
    change((s) => ({ ...s, activePanel: s.activePanel === panel ? null : panel }));

  return {
    subscribe: state.subscribe,
    addRecentFile: (path) =>
      change((s) => ({
        ...s,
        recentFiles: [
          { path, name: baseName(path), openedAt: now() },
          ...s.recentFiles.filter((file) => file.path !== path)
        ].slice(0, MAX_RECENT_FILES)
      })),
    setActivePanel: (activePanel) => change((s) => ({ ...s, activePanel })),
    togglePanel: () => toggle('properties'),
    toggleHelp: () => toggle('help'),
    toggleTypes: () => toggle('types'),
    toggleDiagramLibrary: () => toggle('diagram-library'),
    toggleOutline: () => toggle('outline'),
    setZoom: (zoom) => change((s) => ({ ...s, zoom }))
  };
}

/** The page's workspace state. */
export const appStore = createAppStore(pageStorage());
