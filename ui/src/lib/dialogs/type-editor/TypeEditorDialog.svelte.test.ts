import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import TypeEditorDialog from './TypeEditorDialog.svelte';
import { UserTypeStorageError } from '$lib/types/user-type-storage';
import type { SaveServices } from './type-editor';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) unmount(mounted);
  mounted = undefined;
  document.body.innerHTML = '';
});

function open(services: Partial<SaveServices>) {
  const onclose = vi.fn();
  const full: SaveServices = {
    sign: async () => 'sig',
    verify: async () => true,
    store: { add: vi.fn(), update: vi.fn() },
    registry: { registerUserType: vi.fn(async () => {}), unregisterUserType: vi.fn() },
    ...services
  };
  mounted = mount(TypeEditorDialog, { target: document.body, props: { onclose, services: full } });
  const type = (selector: string, text: string) => {
    const input = document.querySelector<HTMLInputElement>(selector)!;
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
  };
  const click = (text: string) => {
    [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === text)!.click();
    flushSync();
  };
  return { onclose, type, click, full };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

describe('TypeEditorDialog', () => {
  it('shows the derived step type as placeholder while the name is typed', () => {
    const { type } = open({});
    expect(document.querySelector<HTMLInputElement>('.step-type')!.placeholder).toBe('my-custom-type');
    type('input[placeholder="My Custom Type"]', '  Web Scraper  ');
    expect(document.querySelector<HTMLInputElement>('.step-type')!.placeholder).toBe('web-scraper');
  });

  it('a storage that refuses the write keeps the dialog open with the message', async () => {
    const { type, click, onclose } = open({
      store: { add: () => { throw new UserTypeStorageError('The type could not be saved: the local storage refused it.'); }, update: vi.fn() }
    });
    type('input[placeholder="My Custom Type"]', 'Scraper');
    click('Create type');
    await settle();
    flushSync();
    expect(onclose).not.toHaveBeenCalled();
    expect(document.querySelector('.error-box .message')?.textContent).toBe('The type could not be saved: the local storage refused it.');
  });

  it('service details are shown as text, never as markup', async () => {
    const { type, click } = open({ sign: async () => { const { SigningError } = await import('$lib/types/signing-client'); throw new SigningError('<b>no</b>', 422, ['<img src=x onerror=alert(1)>']); } });
    type('input[placeholder="My Custom Type"]', 'Scraper');
    click('Create type');
    await settle();
    flushSync();
    expect(document.querySelector('.error-box .message')?.textContent).toBe('<b>no</b>');
    expect(document.querySelector('.error-box img')).toBeNull();
    expect(document.querySelector('.details li')?.textContent).toBe('<img src=x onerror=alert(1)>');
  });

  it('Escape closes while signing; the answer still stores and registers the type', async () => {
    let answer!: (signature: string) => void;
    const { type, click, onclose, full } = open({ sign: () => new Promise((done) => (answer = done)) });
    type('input[placeholder="My Custom Type"]', 'Scraper');
    click('Create type');
    expect(document.querySelector('.save')?.textContent).toContain('Signing type…');
    document.querySelector('input')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(onclose).toHaveBeenCalledTimes(1);
    answer('sig');
    await settle();
    expect(full.store.add).toHaveBeenCalled();
    expect(full.registry.registerUserType).toHaveBeenCalled();
  });

  it('rows: the 20th hides "+ Add field"; ↑ is off on the first row and ↓ on the last', () => {
    const { click } = open({});
    expect(document.querySelector('.no-rows')?.textContent).toBe('No properties defined. Elements of this type will only have a name.');
    for (let i = 0; i < 20; i++) click('+ Add field');
    expect(document.querySelectorAll('.form-row')).toHaveLength(20);
    expect([...document.querySelectorAll('button')].some((b) => b.textContent === '+ Add field')).toBe(false);
    const ups = document.querySelectorAll<HTMLButtonElement>('button[title="Move up"]');
    const downs = document.querySelectorAll<HTMLButtonElement>('button[title="Move down"]');
    expect([ups[0].disabled, ups[1].disabled, downs[19].disabled, downs[18].disabled]).toEqual([true, false, true, false]);
  });
});
