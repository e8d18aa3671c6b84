// Answers for the test build's native dialogs, and the record of what each dialog showed. The
// program reads the script again at every dialog; answers go in the order the dialogs come.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

let scripts = 0;

export function dialogScript(home) {
  const n = ++scripts;
  const path = join(home.dir, `dialogs-${n}.json`);
  const record = join(home.dir, `dialogs-${n}-shown.json`);
  const answers = [];
  const whenever = [];
  const write = () => writeFileSync(path, JSON.stringify({ answers, whenever, record }));
  write();
  return {
    argument: `--dialog-script=${path}`,
    answer(...more) {
      answers.push(...more);
      write();
    },
    /** Answers every dialog of the answer's kind and title, whenever one comes, outside the order. */
    always(...more) {
      whenever.push(...more);
      write();
    },
    shown() {
      try {
        return JSON.parse(readFileSync(record, 'utf8'));
      } catch {
        return [];
      }
    }
  };
}

// A script without answers: file dialogs are cancelled at once and questions stay open, so a
// page that asks about unsaved changes keeps its window.
export const UNANSWERED_DIALOGS = '--dialog-script=/dev/null';
