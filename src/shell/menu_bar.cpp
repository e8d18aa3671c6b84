#include "src/shell/menu_bar.hpp"

#include "src/shell/menu_routing.hpp"

namespace qel {
namespace {

// An item whose selection sends `event` to the focused window's page.
MenuEntry own(const char* id, const char* label, const char* event,
              std::optional<std::string> accelerator = std::nullopt) {
  return OwnItem{id, label, true, std::move(accelerator), event};
}

MenuEntry predefined(PredefinedKind kind, std::optional<std::string> label = std::nullopt) {
  return PredefinedItem{kind, std::move(label)};
}

MenuEntry separator() { return predefined(PredefinedKind::separator); }

}  // namespace

MenuBar shell_menu_bar() {
  using K = PredefinedKind;
  Submenu app{"QEL Studio",
              true,
              {predefined(K::about, "QEL Studio"), separator(), own("app-check-updates", "Check for Updates\u2026", "menu:check-for-updates"),
               separator(), predefined(K::services), separator(), predefined(K::hide), predefined(K::hide_others),
               predefined(K::show_all), separator(), predefined(K::quit, "Quit QEL Studio")}};
  Submenu file{"File",
               true,
               {own("file-new", "New", "menu:file-new", "CmdOrCtrl+N"), own("file-open", "Open\u2026", "menu:file-open", "CmdOrCtrl+O"),
                own("file-open-url", "Open by URL\u2026", "menu:file-open-url"), separator(), own("file-save", "Save", "menu:file-save", "CmdOrCtrl+S"),
                own("file-save-as", "Save As\u2026", "menu:file-save-as", "CmdOrCtrl+Shift+S"), separator(),
                OwnItem{"file-close", "Close Window", true, "CmdOrCtrl+W", ""}}};
  Submenu edit{"Edit",
               true,
               {predefined(K::undo), predefined(K::redo), separator(), predefined(K::cut), predefined(K::copy),
                predefined(K::paste), predefined(K::select_all)}};
  Submenu view{"View",
               true,
               {own("view-zoom-in", "Zoom In", "menu:zoom-in", "CmdOrCtrl+Plus"), own("view-zoom-out", "Zoom Out", "menu:zoom-out", "CmdOrCtrl+-"),
                own("view-fit", "Fit to Screen", "menu:fit", "CmdOrCtrl+0"), separator(),
                own("view-toggle-panel", "Toggle Panel", "menu:toggle-panel", "CmdOrCtrl+\\")}};
  return MenuBar{{std::move(app), std::move(file), std::move(edit), std::move(view)}};
}

Status build_menu(App& app) {
  if (auto installed = app.runtime().install_menu_bar(shell_menu_bar()); !installed) return installed;
  app.on_menu_event(&handle_menu_event);
  return ok_status();
}

}  // namespace qel
