/*
 * Keeps one watch per window label from a held close request until the page proves alive, the user
 * has answered or the window goes. When the grace time ends, an unresponsive page goes straight to
 * the question, and one still reported responsive must first run a small script within the probe
 * time. Timers, the signal handler and the script's callback all run from the main loop and meet
 * in two ends: stop, which removes the watch, and ask, which keeps it.
 */
#include "platform/gtk/unanswered_close_gtk.hpp"

namespace qel::gtk {

struct UnansweredCloses::Watch {
  UnansweredCloses* owner;
  std::string label;
  WebKitWebView* view;
  guint timer = 0;
  gulong responsive_handler = 0;
  GObjectPtr<GCancellable> probe_cancel;
  bool grace_over = false;
  bool asked = false;
};

namespace {

// Outlives the watch: the web view answers a probe even after the watch was stopped.
struct ProbeToken {
  // A plain pointer, so it may be followed only while `cancel` is not cancelled; the owner's
  // destructor stops every watch, which cancels its probe.
  UnansweredCloses* owner;
  std::string label;
  GObjectPtr<GCancellable> cancel;
};

}  // namespace

UnansweredCloses::UnansweredCloses(std::chrono::milliseconds grace, std::chrono::milliseconds probe_time, Ask ask)
    : grace_(grace), probe_time_(probe_time), ask_(std::move(ask)) {}

UnansweredCloses::~UnansweredCloses() {
  while (!watches_.empty()) stop(watches_.begin()->first);
}

void UnansweredCloses::requested(const std::string& label, WebKitWebView* view) {
  if (watches_.count(label)) return;  // the first request is still unanswered
  auto watch = std::make_unique<Watch>(Watch{this, label, view});
  watch->timer = g_timeout_add(static_cast<guint>(grace_.count()), &UnansweredCloses::on_grace_over, watch.get());
  watch->responsive_handler = g_signal_connect(view, "notify::is-web-process-responsive",
                                               G_CALLBACK(&UnansweredCloses::on_responsive_changed), watch.get());
  // The map holds a pointer to the watch, so the address given to the timer and the signal stays
  // valid as the map changes.
  watches_.emplace(label, std::move(watch));
}

void UnansweredCloses::stop(const std::string& label) {
  auto it = watches_.find(label);
  if (it == watches_.end()) return;
  Watch& watch = *it->second;
  if (watch.timer) g_source_remove(watch.timer);
  if (watch.probe_cancel) g_cancellable_cancel(watch.probe_cancel.get());
  // The view must still exist here, so a watch has to be stopped before its web view is destroyed.
  g_signal_handler_disconnect(watch.view, watch.responsive_handler);
  watches_.erase(it);
}

gboolean UnansweredCloses::on_grace_over(gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so its id is cleared first; otherwise ask or stop
  // would remove it a second time.
  watch.timer = 0;
  watch.grace_over = true;
  if (!webkit_web_view_get_is_web_process_responsive(watch.view)) watch.owner->ask(watch);
  else watch.owner->probe(watch);
  return G_SOURCE_REMOVE;
}

void UnansweredCloses::on_responsive_changed(GObject*, GParamSpec*, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  // A change during the grace time needs no action, as on_grace_over reads the property itself.
  if (watch.grace_over && !webkit_web_view_get_is_web_process_responsive(watch.view)) watch.owner->ask(watch);
}

// The web view marks a page unresponsive only after input it has sent goes unanswered; a
// script that does not come back serves as that input here.
void UnansweredCloses::probe(Watch& watch) {
  watch.probe_cancel = adopt(g_cancellable_new());
  auto* token = new ProbeToken{this, watch.label, GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(watch.probe_cancel.get())))};
  webkit_web_view_evaluate_javascript(watch.view, "0", -1, nullptr, nullptr, watch.probe_cancel.get(),
                                      &UnansweredCloses::on_probe_done, token);
  // With a grace of 3000 ms and a probe time of 1000 ms, a stuck page still reported responsive
  // leads to the question after 4000 ms.
  watch.timer = g_timeout_add(static_cast<guint>(probe_time_.count()), &UnansweredCloses::on_probe_unanswered, &watch);
}

gboolean UnansweredCloses::on_probe_unanswered(gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  watch.timer = 0;
  watch.owner->ask(watch);
  return G_SOURCE_REMOVE;
}

void UnansweredCloses::on_probe_done(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ProbeToken> token(static_cast<ProbeToken*>(data));
  GError* raw = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw))
    g_object_unref(value);
  if (raw) g_error_free(raw);
  // A cancelled probe belongs to a watch that was stopped or has already asked. Going on could end
  // a newer watch under the same label.
  if (g_cancellable_is_cancelled(token->cancel.get())) return;
  // The page runs scripts: it has the request and deals with it itself.
  token->owner->stop(token->label);
}

void UnansweredCloses::ask(Watch& watch) {
  // The timer and the responsiveness signal can both lead here, but the user is asked once. The
  // watch stays in the map, so further close requests start nothing new until stop is called.
  if (watch.asked) return;
  watch.asked = true;
  if (watch.timer) g_source_remove(watch.timer);
  watch.timer = 0;
  if (watch.probe_cancel) g_cancellable_cancel(watch.probe_cancel.get());
  ask_(watch.label);
}

}  // namespace qel::gtk
