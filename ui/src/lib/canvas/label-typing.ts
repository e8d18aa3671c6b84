// The label editor's own undo: Ctrl+Z while a label is typed takes back that typing, and Ctrl+Y
// puts it back, inside the open editor. A command of the diagram behind the editor would close
// the editor and drop the text. Each run of typing since the editor opened, or since the last
// undo or redo, is one step. The editor's text is read only when a step is taken: reading it
// makes the page lay out, which on a large diagram, right after a change, is the whole canvas.

/* eslint-disable @typescript-eslint/no-explicit-any */

export default class LabelTyping {
  static $inject = ['eventBus', 'directEditing'];

  private content: HTMLElement | null = null;
  private text = '';
  private typing = false;
  private undone: string[] = [];
  private redone: string[] = [];
  private readonly onInput = () => {
    if (this.typing) return;
    this.undone.push(this.text);
    this.redone = [];
    this.typing = true;
  };

  constructor(eventBus: any, directEditing: any) {
    eventBus.on('directEditing.activate', () => this.begin(directEditing._textbox?.content ?? null, directEditing._active?.context?.text));
    eventBus.on(['directEditing.deactivate', 'diagram.destroy'], () => this.end());
  }

  /** Takes back the last run of typing; false when the open editor has none (or none is open). */
  undo(): boolean {
    return this.step(this.undone, this.redone);
  }

  /** Puts back the last run taken back; false when there is none. */
  redo(): boolean {
    return this.step(this.redone, this.undone);
  }

  private step(from: string[], to: string[]): boolean {
    const text = from.pop();
    if (text === undefined || !this.content) return false;
    to.push(this.typing ? this.content.innerText : this.text);
    this.show(text);
    return true;
  }

  private show(text: string): void {
    const content = this.content!;
    content.innerText = text;
    this.text = text;
    this.typing = false;
    const caret = document.createRange();
    caret.selectNodeContents(content);
    caret.collapse(false);
    const selection = window.getSelection();
    selection?.removeAllRanges();
    selection?.addRange(caret);
  }

  /** `text`: what the editor opened with. */
  private begin(content: HTMLElement | null, text: unknown): void {
    this.end();
    this.content = content;
    this.text = typeof text === 'string' ? text : '';
    content?.addEventListener('input', this.onInput);
  }

  private end(): void {
    this.content?.removeEventListener('input', this.onInput);
    this.content = null;
    this.typing = false;
    this.undone = [];
    this.redone = [];
  }
}
