#pragma once
// The RAII owner of a GdkEvent.

#include <gdk/gdk.h>

#include <memory>

namespace qel::gtk {

struct GdkEventFree {
  void operator()(GdkEvent* event) const {
    if (event) gdk_event_free(event);
  }
};
using GdkEventPtr = std::unique_ptr<GdkEvent, GdkEventFree>;

}  // namespace qel::gtk
