#pragma once
// What the application needs of a windowing runtime. The GTK runtime implements it;
// tests use a fake one. Every method but post() is called on the main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/app_config.hpp"
#include "platform/core/call_body.hpp"
#include "platform/core/command.hpp"
#include "platform/core/dialog_request.hpp"
#include "platform/core/menu.hpp"
#include "platform/core/result.hpp"

namespace qel {

struct RunEvent {
  // created: a window was made and shown as configured; geometry_changed: its place, size,
  // maximized, full-screen or minimized state, visibility or decorations changed;
  // page_reset: its page was replaced (a new load) or its web process ended.
  enum class Kind { ready, created, focused, geometry_changed, close_requested, destroyed, page_reset, menu, exit };
  Kind kind;
  std::string label;  // the window concerned, empty for application-wide events
  std::string id;     // for menu events: the id of the item picked
};

struct Position {
  int x = 0;
  int y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

// A window's place and state in logical pixels: its position, the size of its content.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool minimized = false;
  bool visible = true;
  bool decorated = true;
  bool mapped = false;  // until it is, the size is the one asked for, not the one it has
};

// What set_window_geometry applies: the four states always, a position and a size when given.
struct WindowGeometryChange {
  std::optional<Position> position;  // logical pixels
  std::optional<Size> size;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool decorated = true;
};

// A monitor's work area: the part that panels and docks leave to windows, in logical pixels.
struct ScreenArea {
  std::int32_t x, y, width, height;
};

// What the runtime reports to the application, on the main thread.
class RuntimeHost {
 public:
  virtual ~RuntimeHost() = default;
  virtual void run_event(const RunEvent& event) = 0;
  // A window's close was requested (its close button, the system, close_window). True
  // holds the request for the page; false lets the window close.
  virtual bool close_requested(const std::string& label) = 0;
  // A command call from a window's page, its body still to be read through `read_body`
  // (away from the main thread, before the call is answered).
  virtual void receive(CommandCall call, ReadSome read_body) = 0;
  // A command call from a window's page, its body read.
  virtual void invoke(CommandCall call) = 0;
  // The window's page was replaced (a new load) or its process ended.
  virtual void page_reset(const std::string& label) = 0;
  // The page asked for a new browsing window at this address.
  virtual void new_window_requested(const std::string& label, const std::string& url) = 0;
  // One of the menu bar's own items was picked, in any window.
  virtual void menu_item_selected(const std::string& id) = 0;
  // The user asked to quit (the menu's Quit item).
  virtual void quit_requested() = 0;
};

class Runtime {
 public:
  virtual ~Runtime() = default;

  virtual void set_host(RuntimeHost& host) = 0;
  // A script run at document start in every page of the app origin, after the platform's own.
  virtual void add_page_script(std::string source) = 0;

  virtual Status create_window(const WindowConfig& window) = 0;
  virtual bool has_window(const std::string& label) const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual Status set_title(const std::string& label, const std::string& title) = 0;
  // The window frame's top-left corner in physical screen pixels.
  virtual Result<Position> outer_position(const std::string& label) = 0;
  // Moves the window's frame to a position in physical screen pixels, kept on the screen
  // that position is meant for (keep_on_screen, platform/core/screen_placement.hpp).
  virtual Status set_position(const std::string& label, Position physical) = 0;
  // Brings the window to the front and gives it the focus, also when it was minimized.
  virtual Status focus_window(const std::string& label) = 0;
  // Empty for a window that is not there.
  virtual std::string window_title(const std::string& label) const = 0;
  // Closes the window at once, without a close request.
  virtual Status destroy_window(const std::string& label) = 0;
  // Asks the window to close, as its close button does. While a dialog of the window is
  // open the request is kept, and made a moment after the last one has ended unless the
  // page has shown the next dialog by then (the Save As that follows "Save" in the close
  // question), so that a page is not asked to close in the middle of what it is doing.
  Status request_close(const std::string& label);
  // The application's menu bar, shown by every window, also by those created later. The
  // runtime carries out the predefined items itself and reports picks of own items.
  virtual Status install_menu_bar(const MenuBar& bar) = 0;
  virtual Result<WindowGeometry> window_geometry(const std::string& label) = 0;
  virtual Status set_window_geometry(const std::string& label, const WindowGeometryChange& change) = 0;
  // The screens' work areas, the primary monitor's first.
  virtual std::vector<ScreenArea> screen_areas() = 0;

  // Runs a script in the window's page; its result is not awaited.
  virtual void evaluate_script(const std::string& label, const std::string& script) = 0;
  // Runs a trivial script in the window's page: `done(true)` once it has run, `done(false)`
  // as soon as the page is known not to respond, nothing while the page keeps silent.
  virtual void probe_page(const std::string& label, std::function<void(bool responds)> done) = 0;

  // Shows the dialog, modal to the window it names.
  void show_dialog(DialogRequest request, std::function<void(DialogAnswer)> done);
  // Hands the address to the system's default handler for its scheme.
  virtual void open_external(const std::string& url, std::function<void(Status)> done) = 0;

  // Runs `task` on the main thread, after what was posted before it. Callable from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Runs `task` on the main thread once `delay` has passed (main thread).
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // From now on posted tasks are dropped unrun, and so are those still waiting: a worker
  // that waits on one (through a promise the task owns) is released.
  virtual void close_main_queue() = 0;
  virtual bool on_main_thread() const = 0;

  // Runs the event loop until the last window has gone.
  virtual void run_loop() = 0;

 protected:
  // What each runtime does itself; request_close and show_dialog add what is the same
  // everywhere, and ask to close only a window that is there.
  virtual Status request_close_impl(const std::string& label) = 0;
  virtual void show_dialog_impl(DialogRequest request, std::function<void(DialogAnswer)> done) = 0;
  // The window has gone: what was kept for it goes too.
  void forget_window(const std::string& label);

 private:
  void dialog_ended(const std::string& label);

  std::map<std::string, int> open_dialogs_;  // by the label of the window they are modal to
  std::set<std::string> deferred_closes_;
};

}  // namespace qel
