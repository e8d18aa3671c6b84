#pragma once
// What the application needs of a windowing runtime. The GTK runtime implements it;
// tests use a fake one. Every method but post() is called on the main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
  // A window's close request waits behind input that its page has not taken yet.
  virtual void close_waits(const std::string& label) = 0;
  // A command call from a window's page, its body still to be read through `read_body`
  // (away from the main thread, before the call is answered).
  virtual void receive(CommandCall call, ReadSome read_body) = 0;
  // A command call from a window's page, its body read.
  virtual void invoke(CommandCall call) = 0;
  // The window's page was replaced (a new load) or its process ended.
  virtual void page_reset(const std::string& label) = 0;
  // The page asked for a new browsing window at this address.
  virtual void new_window_requested(const std::string& label, const std::string& url) = 0;
  // One of the menu bar's own items was picked in the window `label`; empty when the runtime
  // cannot tell.
  virtual void menu_item_selected(const std::string& label, const std::string& id) = 0;
  // The user asked to quit (the menu's Quit item).
  virtual void quit_requested() = 0;
};

// The answer to a call about a window that is not there.
Error missing_window(const std::string& label);

// The windows, by label, and what is the same for every runtime: the missing-window check, the
// close requests kept while a window's dialogs are open, and the teardown of a window that has
// gone. Each public call forwards to one `*_impl` that a runtime writes with its own toolkit,
// given the window's parts, which are there.
class Runtime {
 public:
  virtual ~Runtime() = default;

  void set_host(RuntimeHost& host) { host_ = &host; }
  // A script run at document start in every page of the app origin, after the platform's own.
  virtual void add_page_script(std::string source) = 0;

  // Makes the window and shows it as configured, then reports it created.
  Status create_window(const WindowConfig& window);
  bool has_window(const std::string& label) const { return windows_.count(label) > 0; }
  std::vector<std::string> window_labels() const;
  Status set_title(const std::string& label, const std::string& title);
  // The window frame's top-left corner in physical screen pixels.
  Result<Position> outer_position(const std::string& label);
  // Moves the window's frame to a position in physical screen pixels, kept on the screen
  // that position is meant for (keep_on_screen, platform/core/screen_placement.hpp).
  Status set_position(const std::string& label, Position physical);
  // Brings the window to the front and gives it the focus, also when it was minimized.
  Status focus_window(const std::string& label);
  // Empty for a window that is not there.
  std::string window_title(const std::string& label) const;
  // Closes the window at once, without a close request.
  Status destroy_window(const std::string& label);
  // Asks the window to close, as its close button does. While a dialog of the window is
  // open the request is kept, and made a moment after the last one has ended unless the
  // page has shown the next dialog by then (the Save As that follows "Save" in the close
  // question), so that a page is not asked to close in the middle of what it is doing.
  Status request_close(const std::string& label);
  // The application's menu bar, shown by every window, also by those created later. The
  // runtime carries out the predefined items itself and reports picks of own items.
  virtual Status install_menu_bar(const MenuBar& bar) = 0;
  Result<WindowGeometry> window_geometry(const std::string& label);
  Status set_window_geometry(const std::string& label, const WindowGeometryChange& change);
  // The screens' work areas, the primary monitor's first.
  virtual std::vector<ScreenArea> screen_areas() = 0;

  // Runs `act` once the input that the user gave the window before now has reached its page,
  // however long that takes (platform/core/input_order.hpp); true when it has acted at once.
  // Nothing for a window that is not there.
  bool after_input(const std::string& label, std::function<void()> act);
  // Runs a script in the window's page; its result is not awaited. Nothing for a window
  // that is not there.
  void evaluate_script(const std::string& label, const std::string& script);
  // Runs a trivial script in the window's page: `done(true)` once it has run, `done(false)`
  // as soon as the page is known not to respond, nothing while the page keeps silent or
  // when the window is not there.
  void probe_page(const std::string& label, std::function<void(bool responds)> done);

  // Shows the dialog, modal to the window it names, or to none when that is not there.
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

  // Runs the event loop until the last window has gone; at once when there is none.
  void run_loop();

 protected:
  // A runtime's own parts of one window (its toolkit's window, web view, ...).
  struct NativeWindow {
    virtual ~NativeWindow() = default;
  };

  // Makes the window's parts, not shown yet; they are kept under its label before
  // show_window_impl shows them, so that what the toolkit reports meanwhile finds the window.
  virtual Result<std::unique_ptr<NativeWindow>> make_window_impl(const WindowConfig& config) = 0;
  // Loads the window's page and shows the window as configured.
  virtual void show_window_impl(NativeWindow& window, const WindowConfig& config) = 0;
  virtual void set_title_impl(NativeWindow& window, const std::string& title) = 0;
  virtual Position outer_position_impl(NativeWindow& window) = 0;
  virtual void set_position_impl(NativeWindow& window, Position physical) = 0;
  virtual void focus_window_impl(NativeWindow& window) = 0;
  virtual std::string window_title_impl(const NativeWindow& window) const = 0;
  // Destroys the window; the runtime then reports it gone through window_gone.
  virtual void destroy_window_impl(NativeWindow& window) = 0;
  // GTK, for one, drops a close request of a window whose modal dialog is open: request_close
  // keeps such a request until the dialogs have ended.
  virtual void request_close_impl(NativeWindow& window) = 0;
  virtual WindowGeometry window_geometry_impl(NativeWindow& window) = 0;
  virtual void set_window_geometry_impl(NativeWindow& window, const WindowGeometryChange& change) = 0;
  virtual void evaluate_script_impl(NativeWindow& window, const std::string& script) = 0;
  virtual void probe_page_impl(NativeWindow& window, std::function<void(bool responds)> done) = 0;
  // A runtime that hands its input to the page with nothing ahead of it acts at once.
  virtual bool after_input_impl(NativeWindow&, std::function<void()> act) {
    act();
    return true;
  }
  // `parent`: the window the dialog is modal to, none for a dialog of no window.
  virtual void show_dialog_impl(NativeWindow* parent, DialogRequest request,
                                std::function<void(DialogAnswer)> done) = 0;
  virtual void run_loop_impl() = 0;
  virtual void end_loop_impl() = 0;

  // Keeps the parts under the label, as create_window does, for a window made elsewhere.
  NativeWindow& keep_window(const std::string& label, std::unique_ptr<NativeWindow> window);
  // The parts of the window under the label; none when it is not there.
  NativeWindow* native_window(const std::string& label);
  const NativeWindow* native_window(const std::string& label) const;
  // The label of the first window whose parts `match`; empty when none does.
  std::string label_where(const std::function<bool(const NativeWindow&)>& match) const;
  // The window has gone: its parts and what was kept for it go, it is reported destroyed,
  // and the event loop ends after the last window.
  void window_gone(const std::string& label);

  RuntimeHost* host_ = nullptr;  // set before the first window is made

 private:
  struct Entry {
    std::unique_ptr<NativeWindow> native;
    int open_dialogs = 0;  // modal to this window
    bool close_kept = false;
  };

  // Runs `act` on the window's parts, or answers that the window is not there.
  Status with_window(const std::string& label, const std::function<void(NativeWindow&)>& act);
  void dialog_ended(const std::string& label);

  std::map<std::string, Entry> windows_;
  bool running_ = false;
};

}  // namespace qel
