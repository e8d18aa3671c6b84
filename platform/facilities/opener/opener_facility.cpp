#include "platform/facilities/opener/opener_facility.hpp"

#include "platform/core/command_args.hpp"
#include "platform/core/opener_scope.hpp"
#include "embedded_scripts.hpp"

namespace qel {
namespace {

void open_url(App& app, CommandCall& call) {
  auto url = text_arg(call, "url");
  if (!url) return call.reply.error(url.error());
  if (!OpenerScope(app.context().access.facility_scope("opener")).allows(url.value()))
    return call.reply.error("not allowed to open " + url.value() + ": it is outside the opener's scope");
  auto reply = std::make_shared<ReplyHandle>(std::move(call.reply));
  app.runtime().open_external(url.value(), [reply](Status opened) {
    if (!opened) return reply->error(opened.error());
    reply->json(nullptr);
  });
}

}  // namespace

Facility opener_facility() {
  return Facility{"opener", nullptr, {{"open_url", &open_url}}, {std::string(embedded::link_click_js())}};
}

}  // namespace qel
