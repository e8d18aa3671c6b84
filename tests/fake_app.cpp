#include "tests/fake_app.hpp"

#include "platform/plugins/event/event_module.hpp"
#include "platform/plugins/window/window_module.hpp"

namespace qel::testing {

TestApp make_test_app(std::vector<Plugin> plugins, CommandDispatcher dispatcher, std::vector<std::string> windows) {
  AppBuilder builder;
  builder.plugin(event_module()).plugin(window_module());
  for (Plugin& p : plugins) builder.plugin(std::move(p));
  builder.command_handler(std::move(dispatcher));
  FakeRuntime* runtime = nullptr;
  auto built = builder.build(build_app_context(interface_asset_table()), [&](const AppContext&) {
    auto fake = std::make_unique<FakeRuntime>();
    runtime = fake.get();
    return fake;
  });
  for (const std::string& label : windows) runtime->windows.insert(label);
  return TestApp{built.take(), runtime};
}

std::string describe(const std::optional<Reply>& reply) {
  if (!reply) return "none";
  switch (reply->kind) {
    case Reply::Kind::json: return "json:" + reply->body;
    case Reply::Kind::bytes: return "bytes:" + reply->body;
    case Reply::Kind::error: return "error:" + reply->body;
    case Reply::Kind::refused: return "refused";
  }
  return "none";
}

}  // namespace qel::testing
