/*
 * Records what the application asks of its runtime and lets a test play the other side by hand.
 * Window, dialog, timer and probe requests land in public containers, and the test calls the
 * stored callbacks when it wants to answer. Tasks posted from any thread wait in a locked queue
 * until run_posted runs them on the thread that calls it. TestApp sends a command through the
 * application with a ReplyBox as its sink, and the test waits on that box. A reply that depends on
 * a posted task needs run_posted before wait.
 */
#pragma once
// An application on a fake runtime, for testing commands, grants and events without GTK.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/core/app.hpp"

namespace qel::testing {

class FakeRuntime final : public Runtime {
 public:
  std::vector<std::string> page_scripts;
  std::vector<std::pair<std::string, std::string>> scripts_run;  // window, script
  std::map<std::string, std::string> titles;
  std::vector<std::string> destroyed;
  std::vector<DialogRequest> dialogs;
  // Entry i answers dialogs[i], as show_dialog_impl appends to both; calling it plays the user's
  // choice.
  std::vector<std::function<void(DialogAnswer)>> dialog_answers;
  std::vector<std::string> opened;
  std::vector<WindowConfig> created;
  std::vector<std::pair<std::string, Position>> moves;
  std::vector<std::string> focused;  // focus_window's windows, in order
  std::vector<std::string> close_requests;
  std::optional<MenuBar> menu_bar;
  std::optional<std::string> fail_menu_bar;       // the error install_menu_bar answers
  std::optional<std::string> fail_create_window;  // the error create_window answers
  std::function<void(const WindowConfig&)> on_create;  // called as a window is created
  std::map<std::string, WindowGeometry> geometry;
  std::vector<std::function<void()>> timers;  // run_after's tasks, run by hand
  std::vector<std::chrono::milliseconds> timer_delays;  // theirs, in the same order
  std::vector<std::pair<std::string, std::function<void(bool)>>> probes;  // window, answer
  std::function<void()> in_loop;  // what happens while run_loop runs
  int loop_ends = 0;              // times the loop was asked to end
  // Taken at construction, so the thread that builds the fake counts as the main thread.
  const std::thread::id main_thread = std::this_thread::get_id();

  // A window that is there without having been created, reported or recorded.
  void add_window(const std::string& label) { keep_window(label, std::make_unique<Window>(label)); }

  void add_page_script(std::string source) override { page_scripts.push_back(std::move(source)); }
  // The failure is checked first, so a simulated error leaves menu_bar as it was.
  Status install_menu_bar(const MenuBar& bar) override {
    if (fail_menu_bar) return Error{*fail_menu_bar};
    menu_bar = bar;
    return ok_status();
  }
  std::vector<ScreenArea> screen_areas() override { return {{0, 0, 1600, 1000}}; }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    timers.push_back(std::move(task));
    timer_delays.push_back(delay);
  }
  // Answers before returning, with the URL already recorded, so a callback can find it in opened.
  void open_external(const std::string& url, std::function<void(Status)> done) override {
    opened.push_back(url);
    done(ok_status());
  }
  // A task posted after close_main_queue is dropped without notice.
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    posted_.push_back(std::move(task));
    posted_ready_.notify_all();
  }
  // Closing and clearing share one lock: a concurrent post either comes first and is cleared with
  // the rest, or finds closed_ set.
  void close_main_queue() override {
    std::lock_guard lock(mutex_);
    closed_ = true;
    posted_.clear();
  }
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread; }

 protected:
  // The native side of a window is just its label, which the hooks below use as the key for their
  // records.
  struct Window final : NativeWindow {
    explicit Window(std::string label) : label(std::move(label)) {}
    const std::string label;
  };
  // The cast holds because both places that make a native window, add_window and make_window_impl,
  // make this type.
  static const std::string& label(const NativeWindow& window) { return static_cast<const Window&>(window).label; }

  // The order matters: on_create also sees attempts that then fail, while created lists only the
  // windows that were really made.
  Result<std::unique_ptr<NativeWindow>> make_window_impl(const WindowConfig& w) override {
    if (on_create) on_create(w);
    if (fail_create_window) return Error{*fail_create_window};
    created.push_back(w);
    return Result<std::unique_ptr<NativeWindow>>(std::make_unique<Window>(w.label));
  }
  void show_window_impl(NativeWindow&, const WindowConfig&) override {}
  void set_title_impl(NativeWindow& window, const std::string& title) override { titles[label(window)] = title; }
  Position outer_position_impl(NativeWindow&) override { return Position{100, 50}; }
  void set_position_impl(NativeWindow& window, Position physical) override { moves.emplace_back(label(window), physical); }
  void focus_window_impl(NativeWindow& window) override { focused.push_back(label(window)); }
  // Uses find because the method is const and must not add an entry for a window that never had a
  // title.
  std::string window_title_impl(const NativeWindow& window) const override {
    auto it = titles.find(label(window));
    return it == titles.end() ? "" : it->second;
  }
  // label gives a reference into the window, so the copy keeps the name usable whatever
  // window_gone does with the window.
  void destroy_window_impl(NativeWindow& window) override {
    const std::string gone = label(window);
    destroyed.push_back(gone);
    window_gone(gone);
  }
  // The host decides: true from close_requested leaves the window standing, false goes straight on
  // to destroy_window. The request is recorded in both cases.
  void request_close_impl(NativeWindow& window) override {
    const std::string asked = label(window);
    close_requests.push_back(asked);
    if (!host_->close_requested(asked)) destroy_window(asked);
  }
  // Reading a window whose geometry was never set adds a default entry to the map.
  WindowGeometry window_geometry_impl(NativeWindow& window) override { return geometry[label(window)]; }
  // Position and size change only when given, so moving a window keeps its width and height; the
  // four flags below are copied on every call.
  void set_window_geometry_impl(NativeWindow& window, const WindowGeometryChange& change) override {
    WindowGeometry& g = geometry[label(window)];
    if (change.position) {
      g.x = change.position->x;
      g.y = change.position->y;
    }
    if (change.size) {
      g.width = change.size->width;
      g.height = change.size->height;
    }
    g.maximized = change.maximized;
    g.fullscreen = change.fullscreen;
    g.visible = change.visible;
    g.decorated = change.decorated;
  }
  void evaluate_script_impl(NativeWindow& window, const std::string& script) override {
    scripts_run.emplace_back(label(window), script);
  }
  void probe_page_impl(NativeWindow& window, std::function<void(bool)> done) override {
    probes.emplace_back(label(window), std::move(done));
  }
  void show_dialog_impl(NativeWindow*, DialogRequest request, std::function<void(DialogAnswer)> done) override {
    dialogs.push_back(std::move(request));
    dialog_answers.push_back(std::move(done));
  }
  // Does not block: it returns when in_loop does, or at once if none is set. end_loop_impl only
  // counts.
  void run_loop_impl() override {
    if (in_loop) in_loop();
  }
  void end_loop_impl() override { ++loop_ends; }

 public:

  // Runs the tasks posted to the main thread, waiting up to a second for at least `count`.
  size_t run_posted(size_t count = 0) {
    std::unique_lock lock(mutex_);
    // With count 0 the condition holds at once and nothing is waited for. After a timeout the
    // tasks that did arrive still run, and the smaller return value shows the shortfall.
    posted_ready_.wait_for(lock, std::chrono::seconds(1), [&] { return posted_.size() >= count; });
    // The queue is taken whole and the lock released before a task runs, so a task may call post
    // without deadlocking on the mutex. What it posts stays for the next run_posted and is not
    // counted here.
    std::deque<std::function<void()>> tasks = std::move(posted_);
    lock.unlock();
    for (auto& task : tasks) task();
    return tasks.size();
  }

 private:
  // Guards posted_ and closed_ only; the public records carry no lock.
  std::mutex mutex_;
  std::condition_variable posted_ready_;
  std::deque<std::function<void()>> posted_;
  bool closed_ = false;
};

// A reply that may come from any thread.
class ReplyBox {
 public:
  // The sink holds a bare pointer to the box, so the box must live until the reply has come. A
  // second reply replaces the first.
  ReplySink sink() {
    return [this](Reply reply) {
      std::lock_guard lock(mutex_);
      reply_ = std::move(reply);
      ready_.notify_all();
    };
  }
  // The reply, waiting up to a second for it.
  std::optional<Reply> wait() {
    // The reply is copied out, not taken, so wait and received can be asked again. A timeout gives
    // an empty optional, which describe turns into "none".
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, std::chrono::seconds(1), [&] { return reply_.has_value(); });
    return reply_;
  }
  bool received() {
    std::lock_guard lock(mutex_);
    return reply_.has_value();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<Reply> reply_;
};

// The runtime pointer is borrowed: the fake itself was handed over when the application was built,
// so use it only while app lives.
struct TestApp {
  std::unique_ptr<App> app;
  FakeRuntime* runtime;

  // Calls the command from the window's page with JSON arguments; the reply is in the box.
  std::shared_ptr<ReplyBox> call(std::string command, nlohmann::json args = nlohmann::json::object(),
                                 std::string window = "main", std::string origin = "qel://localhost") {
    auto box = std::make_shared<ReplyBox>();
    CommandCall c = call_of(std::move(command));
    c.window = std::move(window);
    c.origin = std::move(origin);
    c.body.json = std::move(args);
    // Set before invoke, as the reply may arrive during that call or from another thread.
    c.reply = ReplyHandle(box->sink());
    app->invoke(std::move(c));
    return box;
  }

  // Like call, but the body is raw bytes and the arguments travel in headers; the origin is fixed
  // to the local page's.
  std::shared_ptr<ReplyBox> call_raw(std::string command, std::string body, std::map<std::string, std::string> headers,
                                     std::string window = "main") {
    auto box = std::make_shared<ReplyBox>();
    CommandCall c = call_of(std::move(command));
    c.window = std::move(window);
    c.origin = "qel://localhost";
    c.body.is_raw = true;
    c.body.raw = std::move(body);
    c.headers = std::move(headers);
    c.reply = ReplyHandle(box->sink());
    app->invoke(std::move(c));
    return box;
  }
};

// The compiled context and grants, with the given facilities, dispatcher and windows.
TestApp make_test_app(std::vector<Facility> facilities = {}, CommandDispatcher dispatcher = nullptr,
                      std::vector<std::string> windows = {"main"});

// The reply as text: "json:<text>", "bytes:<bytes>", "error:<text>", "refused", or "none".
std::string describe(const std::optional<Reply>& reply);

}  // namespace qel::testing
