#include "src/lib/menu_routing.hpp"

#include <array>
#include <utility>

namespace qel {
namespace {

constexpr std::string_view kCloseId = "file-close";

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kEvents{{
    {"file-new", "menu:file-new"},
    {"file-open", "menu:file-open"},
    {"file-open-url", "menu:file-open-url"},
    {"file-save", "menu:file-save"},
    {"file-save-as", "menu:file-save-as"},
    {"view-zoom-in", "menu:zoom-in"},
    {"view-zoom-out", "menu:zoom-out"},
    {"view-fit", "menu:fit"},
    {"view-toggle-panel", "menu:toggle-panel"},
    {"app-check-updates", "menu:check-for-updates"},
}};

}  // namespace

std::optional<std::string_view> menu_event_name(std::string_view id) {
  for (const auto& [item, event] : kEvents)
    if (item == id) return event;
  return std::nullopt;
}

std::optional<MenuRoute> route_menu_selection(std::string_view id, const std::string& last_focused,
                                              const std::function<bool(const std::string&)>& window_exists) {
  std::string label;
  if (window_exists(last_focused))
    label = last_focused;
  else if (window_exists("main"))
    label = "main";
  else
    return std::nullopt;

  if (id == kCloseId) return MenuRoute{MenuRoute::Action::close, std::move(label), {}};
  if (auto event = menu_event_name(id))
    return MenuRoute{MenuRoute::Action::emit, std::move(label), std::string(*event)};
  return std::nullopt;
}

}  // namespace qel
