import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ask, message, open, save } from './dialog';
import { installFakeShell } from './fake-shell';

describe('dialogs', () => {
  let answer: unknown;
  let shell: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    const answered = () => answer;
    shell = installFakeShell({
      'plugin:dialog|open': answered,
      'plugin:dialog|save': answered,
      'plugin:dialog|ask': answered,
      'plugin:dialog|message': answered
    });
    vi.stubGlobal('fetch', shell.fetch);
  });

  it('asks for one file with the options, and counts anything but a path as cancelled', async () => {
    const filters = [{ name: 'QEL Studio', extensions: ['qel'] }];
    answer = '/d/a.qel';
    expect(await open({ title: 'Open Diagram', filters })).toBe('/d/a.qel');
    expect(shell.calls[0].args).toEqual({ options: { title: 'Open Diagram', filters, multiple: false } });
    for (answer of [null, ['/d/a.qel', '/d/b.qel']]) expect(await open()).toBeNull();
  });

  it('saves with the default path, giving null when cancelled', async () => {
    answer = null;
    expect(await save({ title: 'Save Diagram As', defaultPath: 'diagram.qel' })).toBeNull();
    expect(shell.calls[0].args).toEqual({ options: { title: 'Save Diagram As', defaultPath: 'diagram.qel' } });
  });

  it.each([
    [true, true],
    [false, false],
    ['yes', false]
  ])('ask answered %j gives %j', async (given, result) => {
    answer = given;
    expect(await ask('"a.qel" has unsaved changes.', { title: 'Unsaved Changes', okLabel: 'Save', cancelLabel: "Don't Save" })).toBe(result);
    expect(shell.calls[0].args).toEqual({
      message: '"a.qel" has unsaved changes.',
      title: 'Unsaved Changes',
      yesButtonLabel: 'Save',
      noButtonLabel: "Don't Save"
    });
  });

  it('shows a message with its title and kind', async () => {
    answer = null;
    await message('QEL Studio is up to date.', { title: 'No Updates Available', kind: 'info' });
    expect(shell.calls[0].args).toEqual({ message: 'QEL Studio is up to date.', title: 'No Updates Available', kind: 'info' });
  });
});
