#pragma once
// Running work later on the main loop.

#include <glib.h>

#include <functional>

namespace qel::gtk {

// Runs `task` on the main loop after `delay_ms` (0: as soon as the loop is idle, after the
// tasks queued before it). Callable from any thread.
inline void run_later(guint delay_ms, std::function<void()> task) {
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, delay_ms,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace qel::gtk
