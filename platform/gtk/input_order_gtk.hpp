#pragma once
// GTK's side of the order of a window's input (platform/core/input_order.hpp): the keys,
// buttons, motion and wheel that come for the web view are held and handed to it again in their
// turn; the mark is a key sent to the web view, which queues it behind the keys it has not
// handed to the page yet; the page reports each mark and each button it takes
// (scripts/input-marks.js).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "platform/core/input_order.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

// `taken` hears the page's counts of marks and buttons taken; both 0 when the page's script starts.
void hear_marks_taken(WebKitUserContentManager* content, std::function<void(InputOrder::Taken taken)> taken);

// The order of what the user gives the window of `view`.
class ViewInput {
 public:
  explicit ViewInput(WebKitWebView* view);
  ~ViewInput();
  ViewInput(const ViewInput&) = delete;
  ViewInput& operator=(const ViewInput&) = delete;

  InputOrder& order() { return order_; }

 private:
  static gboolean on_event(GtkWidget*, GdkEvent* event, gpointer self);
  static void on_grab(GtkWidget*, gboolean unshadowed, gpointer self);
  bool send_mark();
  // Hands `event` to the view past the order.
  void pass(GdkEvent& event);

  GObjectPtr<WebKitWebView> view_;
  InputOrder order_;
  bool passing_ = false;
};

}  // namespace qel::gtk
