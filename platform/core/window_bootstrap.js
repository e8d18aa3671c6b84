// The platform's start-up script, run at document start in every page of an app window.
// The runtime calls it with the window's label. It gives the page that label and the entry
// through which the runtime delivers events, and nothing else.
(function install(label) {
  const handlers = new Map();
  let nextHandler = 1;

  const entry = Object.freeze({
    label,
    // Keeps a handler for a listener the page is about to register; gives its number.
    register(handler) {
      const number = nextHandler++;
      handlers.set(number, handler);
      return number;
    },
    unregister(number) {
      handlers.delete(number);
    },
    // The runtime calls this with {event, payload, listeners: [[eventId, handler], …]}.
    deliver(message) {
      for (const [id, number] of message.listeners) {
        const handler = handlers.get(number);
        if (!handler) continue;
        try {
          handler({ event: message.event, id, payload: message.payload });
        } catch (error) {
          console.error(error);
        }
      }
    }
  });

  Object.defineProperty(window, '__QEL__', { value: entry, enumerable: false, writable: false, configurable: false });
})
