/*
 * Opens web addresses outside the application, either on a page's command or when a page asks for
 * a new window. Both paths build an OpenerScope from the current "opener" settings and test the
 * address before the runtime sees it. The command answers with null or an error, while a
 * new-window request gets no answer when it is refused or fails.
 */
#include "platform/facilities/opener/opener_facility.hpp"

#include "platform/core/command_args.hpp"
#include "platform/facilities/opener/opener_scope.hpp"
#include "embedded_scripts.hpp"

namespace qel {
namespace {

bool in_scope(const App& app, const std::string& url) {
  return OpenerScope(app.context().access.facility_scope("opener")).allows(url);
}

void open_url(App& app, CommandCall& call) {
  auto url = text_arg(call, "url");
  if (!url) return call.reply.error(url.error());
  if (!in_scope(app, url.value()))
    return call.reply.error("not allowed to open " + url.value() + ": it is outside the opener's scope");
  // Moving the reply into a shared pointer lets the completion callback own it and stay copyable;
  // call.reply is spent from here on.
  auto reply = std::make_shared<ReplyHandle>(std::move(call.reply));
  app.runtime().open_external(url.value(), [reply](Status opened) {
    if (!opened) return reply->error(opened.error());
    reply->json(nullptr);
  });
}

// A page's request for a new browsing window goes to the system's handler.
void open_new_window_address(App& app, const std::string&, const std::string& url) {
  if (in_scope(app, url)) app.runtime().open_external(url, [](Status) {});
}

}  // namespace

Facility opener_facility() {
  Facility facility{"opener", nullptr, {{"open_url", &open_url}}, {std::string(embedded::link_click_js())}};
  facility.on_new_window = &open_new_window_address;
  return facility;
}

}  // namespace qel
