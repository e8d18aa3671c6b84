#include "src/commands/window_commands.hpp"

#include <future>

#include "platform/core/command_args.hpp"
#include "src/commands/file_windows.hpp"
#include "src/commands/window_label.hpp"
#include "src/commands/window_position.hpp"
#include "src/shell/records.hpp"

namespace qel {
namespace {

// The window the application configures, whose size every document window takes.
constexpr std::string_view kMainWindow = "main";

struct Filing {
  LabelTexts* record;
  std::string text;
  bool is_file;      // a path, which a window may show already
  std::string from;  // the calling window, whose claim of the file passes to the new window
};

// What the main thread did for a call: built a window under a new label, or brought forward
// the window that shows the file (no label).
using Opened = Result<std::optional<std::string>>;

// Runs on the main thread, so that no other call files a document or builds a window in
// between: the window that shows the file comes to the front; otherwise the next label is
// taken, the document filed under it and the window built.
Opened open_or_focus(App& app, WindowLabelCounter& counter, std::optional<Filing>& filing) {
  if (filing && filing->is_file) {
    if (FileClaims* claims = app.state<FileClaims>()) claims->remove_if_holds(filing->from, filing->text);
    if (auto shown = window_showing(app, filing->text)) {
      app.runtime().focus_window(*shown);
      return std::optional<std::string>();
    }
  }
  std::string label = counter.take_label();
  if (filing) filing->record->put(label, std::move(filing->text));
  if (auto built = app.runtime().create_window(document_window(app.context().config, label)); !built)
    return Error{built.error()};
  return std::optional<std::string>(std::move(label));
}

// Blocks the calling worker until the main thread has done its part.
Opened open_on_main_thread(App& app, WindowLabelCounter& counter, std::optional<Filing> filing) {
  auto opened = std::make_shared<std::promise<Opened>>();
  auto answer = opened->get_future();
  app.runtime().post([&app, &counter, filing = std::move(filing), opened]() mutable {
    opened->set_value(open_or_focus(app, counter, filing));
  });
  return answer.get();
}

void open_window(App& app, CommandCall& call, std::optional<Filing> filing) {
  auto x = number_arg(call, "x");
  if (!x) return call.reply.error(x.error());
  auto y = number_arg(call, "y");
  if (!y) return call.reply.error(y.error());
  WindowLabelCounter* counter = app.state<WindowLabelCounter>();
  if (!counter) return call.reply.error(state_not_managed(call.command));

  auto opened = open_on_main_thread(app, *counter, std::move(filing));
  if (!opened) return call.reply.error(opened.error());
  if (const auto& label = opened.value()) {
    PhysicalPosition at = to_physical_position(x.value(), y.value());
    app.runtime().post([&app, label = *label, at] { app.runtime().set_position(label, Position{at.x, at.y}); });
  }
  call.reply.json(nullptr);
}

template <typename Record>
void open_window_with(App& app, CommandCall& call, const char* key, bool is_file) {
  Record* record = app.state<Record>();
  if (!record) return call.reply.error(state_not_managed(call.command));
  auto text = text_arg(call, key);
  if (!text) return call.reply.error(text.error());
  open_window(app, call, Filing{record, text.take(), is_file, call.window});
}

}  // namespace

WindowConfig document_window(const AppConfig& config, std::string label) {
  WindowConfig window{.label = std::move(label), .url = "/", .title = "QEL Studio"};
  for (const WindowConfig& configured : config.windows) {
    if (configured.label != kMainWindow) continue;
    window.width = configured.width;
    window.height = configured.height;
    window.min_width = configured.min_width;
    window.min_height = configured.min_height;
  }
  return window;
}

void open_new_window(App& app, CommandCall& call) { open_window(app, call, std::nullopt); }

void open_file_in_new_window(App& app, CommandCall& call) {
  open_window_with<PendingFiles>(app, call, "path", true);
}

void open_xml_in_new_window(App& app, CommandCall& call) { open_window_with<PendingXml>(app, call, "xml", false); }

}  // namespace qel
