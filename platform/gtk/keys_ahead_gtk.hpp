#pragma once
// GTK's side of holding a menu shortcut behind the keys typed before it
// (platform/core/keys_ahead.hpp): the mark is a key sent to the web view, which queues it
// behind the keys it has not handed to the page yet; the page reports each mark it takes.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "platform/core/keys_ahead.hpp"
#include "platform/gtk/gdk_event_ptr.hpp"

namespace qel::gtk {

// `taken` hears the page's count of marks taken, reported by its script (scripts/keys-ahead.js).
void hear_marks_taken(WebKitUserContentManager* content, std::function<void(KeysAhead::Mark taken)> taken);

// The key press that a menu item is acting on, when the window's keys go to `view`: keys typed
// before it may still wait for the page. None for a click, while another widget has the keys, or
// while the page does not respond (it takes no keys then).
GdkEventPtr shortcut_ahead_of_page(GtkWindow* window, WebKitWebView* view);

// Sends a mark to `view` behind the keys it holds, made from the shortcut's key press.
void send_mark(WebKitWebView* view, const GdkEvent& shortcut);

}  // namespace qel::gtk
