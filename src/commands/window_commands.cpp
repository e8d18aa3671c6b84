#include "src/commands/window_commands.hpp"

#include <future>

#include "platform/core/command_args.hpp"
#include "src/commands/window_label.hpp"
#include "src/commands/window_position.hpp"
#include "src/lib/records.hpp"

namespace qel {
namespace {

struct Filing {
  LabelTexts* record;
  std::string text;
};

// Blocks the calling worker until the main thread has built the window.
Status build_on_main_thread(App& app, WindowConfig config) {
  auto built = std::make_shared<std::promise<Status>>();
  auto answer = built->get_future();
  app.runtime().post(
      [&app, config = std::move(config), built] { built->set_value(app.runtime().create_window(config)); });
  return answer.get();
}

void open_window(App& app, CommandCall& call, std::optional<Filing> filing) {
  auto x = number_arg(call, "x");
  if (!x) return call.reply.error(x.error());
  auto y = number_arg(call, "y");
  if (!y) return call.reply.error(y.error());
  WindowLabelCounter* counter = app.state<WindowLabelCounter>();
  if (!counter) return call.reply.error(state_not_managed(call.command));

  std::string label = counter->take_label();
  if (filing) filing->record->put(label, std::move(filing->text));
  if (auto built = build_on_main_thread(app, document_window(label)); !built) return call.reply.error(built.error());

  PhysicalPosition at = to_physical_position(x.value(), y.value());
  app.runtime().post([&app, label, at] { app.runtime().set_position(label, Position{at.x, at.y}); });
  call.reply.json(nullptr);
}

template <typename Record>
void open_window_with(App& app, CommandCall& call, const char* key) {
  Record* record = app.state<Record>();
  if (!record) return call.reply.error(state_not_managed(call.command));
  auto text = text_arg(call, key);
  if (!text) return call.reply.error(text.error());
  open_window(app, call, Filing{record, text.take()});
}

}  // namespace

WindowConfig document_window(std::string label) {
  return WindowConfig{.label = std::move(label),
                      .url = "/",
                      .title = "QEL Studio",
                      .width = 1280,
                      .height = 800,
                      .min_width = 800,
                      .min_height = 500};
}

void open_new_window(App& app, CommandCall& call) { open_window(app, call, std::nullopt); }

void open_file_in_new_window(App& app, CommandCall& call) { open_window_with<PendingFiles>(app, call, "path"); }

void open_xml_in_new_window(App& app, CommandCall& call) { open_window_with<PendingXml>(app, call, "xml"); }

}  // namespace qel
