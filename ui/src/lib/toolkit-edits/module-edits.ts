// Build steps that edit a module of the toolkit as it is bundled. Each edit names the text it
// replaces; when the package changes so that one is no longer found exactly once, the build
// fails instead of bundling the package's code unedited.
import type { Plugin } from 'vite';

export interface ModuleEdit {
  what: string;
  from: string;
  to: string;
}

/** `code` with every edit made; throws, naming `packageName`, when one does not find its text. */
export function editModule(packageName: string, edits: readonly ModuleEdit[], code: string): string {
  return edits.reduce((text, { what, from, to }) => {
    const at = text.indexOf(from);
    if (at < 0 || text.indexOf(from, at + 1) >= 0) throw new Error(`${packageName} has changed: ${what} are no longer found once`);
    return text.slice(0, at) + to + text.slice(at + from.length);
  }, code);
}

/** A build step that runs `edit` on the module whose path matches `module`. */
export function moduleEditPlugin(name: string, module: RegExp, edit: (code: string) => string): Plugin {
  return {
    name,
    enforce: 'pre',
    transform(code, id) {
      if (!module.test(id.split('?')[0])) return null;
      return { code: edit(code), map: null };
    }
  };
}
