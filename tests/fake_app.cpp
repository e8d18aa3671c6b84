/*
 * Builds the application that tests drive, with a fake runtime in place of a real one, and turns
 * replies into text that can be compared. The runtime comes from a factory that also keeps a bare
 * pointer to it, so the test can still reach the fake after the builder has taken ownership.
 */
#include "tests/fake_app.hpp"

#include "platform/facilities/event/event_facility.hpp"
#include "platform/facilities/window/window_facility.hpp"

namespace qel::testing {

TestApp make_test_app(std::vector<Facility> facilities, CommandDispatcher dispatcher, std::vector<std::string> windows) {
  AppBuilder builder;
  builder.facility(event_facility()).facility(window_facility());
  for (Facility& p : facilities) builder.facility(std::move(p));
  builder.command_handler(std::move(dispatcher));
  // Filled in by the factory while build runs, so add_window below depends on build having called
  // it.
  FakeRuntime* runtime = nullptr;
  auto built = builder.build(build_app_context(interface_asset_table()), [&](const AppContext&) {
    auto fake = std::make_unique<FakeRuntime>();
    runtime = fake.get();
    return fake;
  });
  for (const std::string& label : windows) runtime->add_window(label);
  return TestApp{built.take(), runtime};
}

std::string describe(const std::optional<Reply>& reply) {
  if (!reply) return "none";
  switch (reply->kind) {
    case Reply::Kind::json: return "json:" + reply->body;
    case Reply::Kind::bytes: return "bytes:" + reply->body;
    case Reply::Kind::error: return "error:" + reply->body;
    case Reply::Kind::refused: return "refused";
    case Reply::Kind::kept: return "kept";
  }
  return "none";
}

}  // namespace qel::testing
