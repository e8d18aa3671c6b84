import { describe, expect, it, vi } from 'vitest';
import bootstrap from '../../../platform/core/window_bootstrap.js?raw';

window.eval(`${bootstrap}("window-w000000000000002a");`);
const entry = window.__QEL__!;

describe("the platform's start-up script", () => {
  it('gives the label and nothing that can be replaced', () => {
    expect(entry.label).toBe('window-w000000000000002a');
    expect(Object.isFrozen(entry)).toBe(true);
    expect(() => {
      (window as unknown as Record<string, unknown>).__QEL__ = {};
    }).toThrow();
    expect(window.__QEL__).toBe(entry);
    expect(Object.keys(window)).not.toContain('__QEL__');
  });

  it('delivers an event to exactly the handlers it names, with the listener id, past one that throws', () => {
    const a = vi.fn(() => {
      throw new Error('handler failed');
    });
    const b = vi.fn();
    const c = vi.fn();
    const [na, nb, nc] = [entry.register(a), entry.register(b), entry.register(c)];
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    entry.deliver({ event: 'update:ready', payload: '1.2.3', listeners: [[7, na], [8, nb], [9, 999]] });
    expect(a).toHaveBeenCalledOnce();
    expect(b).toHaveBeenCalledWith({ event: 'update:ready', id: 8, payload: '1.2.3' });
    expect(c).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledOnce();
    entry.unregister(nb);
    entry.deliver({ event: 'update:ready', payload: '1.2.4', listeners: [[8, nb], [10, nc]] });
    expect(b).toHaveBeenCalledOnce();
    expect(c).toHaveBeenCalledOnce();
  });
});
