import { beforeAll, describe, expect, it, vi } from 'vitest';
import linkClick from '../../../platform/facilities/opener/link_click.js?raw';

const opened: string[] = [];

beforeAll(() => {
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    expect(url).toBe('/ipc/plugin%3Aopener%7Copen_url');
    opened.push(JSON.parse(String(init.body)).url);
    return new Response('null');
  });
  window.eval(linkClick);
});

interface Case {
  href?: string;
  target?: string;
  click?: MouseEventInit;
  inner?: boolean; // the click lands on an element inside the link
  prevented?: boolean; // an earlier handler prevented the default
}

function click({ href, target, click = {}, inner, prevented }: Case) {
  document.body.innerHTML = '';
  const link = document.createElement('a');
  if (href !== undefined) link.setAttribute('href', href);
  if (target) link.target = target;
  const span = document.createElement('span');
  link.append(span);
  document.body.append(link);
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, ...click });
  if (prevented) event.preventDefault();
  (inner ? span : link).dispatchEvent(event);
  return event.defaultPrevented;
}

describe('link clicks', () => {
  it.each<[string, Case, string | null]>([
    ['_blank https opens in the browser', { href: 'https://example.org/a', target: '_blank' }, 'https://example.org/a'],
    ['a click inside the link counts', { href: 'http://example.org/', target: '_blank', inner: true }, 'http://example.org/'],
    ['Ctrl-click on mailto', { href: 'mailto:a@example.org', click: { ctrlKey: true } }, 'mailto:a@example.org'],
    ['Shift-click on tel', { href: 'tel:+4912345', click: { shiftKey: true } }, 'tel:+4912345'],
    ['no target and no modifier stays', { href: 'https://example.org/' }, null],
    ['Ctrl-click on a file link stays', { href: 'file:///etc/passwd', click: { ctrlKey: true } }, null],
    ['_blank javascript: stays', { href: 'javascript:alert(1)', target: '_blank' }, null],
    ['the middle button is left alone', { href: 'https://example.org/', target: '_blank', click: { button: 1 } }, null],
    ['Alt-click is left alone', { href: 'https://example.org/', target: '_blank', click: { altKey: true } }, null],
    ['Meta-click is left alone', { href: 'https://example.org/', click: { metaKey: true, ctrlKey: true } }, null],
    ['a prevented click is left alone', { href: 'https://example.org/', target: '_blank', prevented: true }, null],
    ['a link without address is left alone', { target: '_blank' }, null]
  ])('%s', (_, c, expected) => {
    opened.length = 0;
    const prevented = click(c);
    return vi.waitFor(() => {
      expect(opened).toEqual(expected ? [expected] : []);
      expect(prevented).toBe(expected !== null || c.prevented === true);
    });
  });
});
