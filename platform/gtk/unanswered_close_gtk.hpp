#pragma once
// Watches the close requests that windows hold for their pages. A page that has not answered
// one within a few seconds, and whose web view reports it unresponsive or does not run a
// trivial script within a second, cannot ask about its changes; the watch then hands the
// window to `ask`, which asks the user natively whether to close it anyway. Nothing else
// waits on such a page.

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

class UnansweredCloses {
 public:
  using Ask = std::function<void(const std::string& label)>;

  UnansweredCloses(std::chrono::milliseconds grace, std::chrono::milliseconds probe_time, Ask ask);
  ~UnansweredCloses();
  UnansweredCloses(const UnansweredCloses&) = delete;
  UnansweredCloses& operator=(const UnansweredCloses&) = delete;

  // A close request of the window was held for its page.
  void requested(const std::string& label, WebKitWebView* view);
  // The page made a call: it is alive and deals with the request itself.
  void answered(const std::string& label) { stop(label); }
  // The window went, or the user answered the question.
  void stop(const std::string& label);

 private:
  struct Watch;
  static gboolean on_grace_over(gpointer data);
  static gboolean on_probe_unanswered(gpointer data);
  static void on_responsive_changed(GObject*, GParamSpec*, gpointer data);
  static void on_probe_done(GObject* view, GAsyncResult* result, gpointer data);
  void probe(Watch& watch);
  void ask(Watch& watch);

  std::chrono::milliseconds grace_;
  std::chrono::milliseconds probe_time_;
  Ask ask_;
  std::map<std::string, std::unique_ptr<Watch>> watches_;
};

}  // namespace qel::gtk
