#pragma once
// Whether a web view's page responds: a trivial script that runs tells it does; the web view
// reporting its process unresponsive, which it does only once input sent to it went
// unanswered (as the script is), tells it does not.

#include <webkit2/webkit2.h>

#include <functional>

namespace qel::gtk {

// `done` is called once, unless `cancel` is cancelled first (the view goes).
void probe_page(WebKitWebView* view, GCancellable* cancel, std::function<void(bool responds)> done);

}  // namespace qel::gtk
