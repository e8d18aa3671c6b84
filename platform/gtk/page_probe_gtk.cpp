/*
 * Starts a trivial script in the page and watches the web view's responsive flag meanwhile;
 * whichever reports first decides the answer. The script's callback owns and frees the probe, even
 * when the flag has already answered.
 */
#include "platform/gtk/page_probe_gtk.hpp"

#include <memory>

#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {
namespace {

// Lives until the script has come back or was cancelled; the view answers no earlier.
struct Probe {
  std::function<void(bool)> done;
  WebKitWebView* view;
  gulong responsive_handler = 0;

  void finish(bool responds) {
    // The handler goes first and `done` is moved out before it runs, so a second call finds
    // nothing left to do.
    disconnect();
    if (auto call = std::exchange(done, nullptr)) call(responds);
  }
  void disconnect() {
    if (responsive_handler) g_signal_handler_disconnect(view, std::exchange(responsive_handler, 0));
  }
};

void on_responsive_changed(GObject*, GParamSpec*, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (!webkit_web_view_get_is_web_process_responsive(probe->view)) probe->finish(false);
}

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
  GError* raw = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw))
    g_object_unref(value);
  GErrorPtr error(raw);
  // Cancelling ends the probe without calling `done`. Any other script error still counts as
  // responding.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return probe->disconnect();
  probe->finish(true);
}

}  // namespace

void probe_page(WebKitWebView* view, GCancellable* cancel, std::function<void(bool responds)> done) {
  if (!webkit_web_view_get_is_web_process_responsive(view)) return done(false);
  auto* probe = new Probe{std::move(done), view};
  probe->responsive_handler =
      g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(&on_responsive_changed), probe);
  webkit_web_view_evaluate_javascript(view, "0", -1, nullptr, nullptr, cancel, &on_evaluated, probe);
}

}  // namespace qel::gtk
