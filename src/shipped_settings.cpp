/*
 * Settings that fill in only the runtime maker, which creates a GTK runtime; the other members
 * keep their defaults.
 */
#include "src/shell/build_settings.hpp"

#include "platform/gtk/runtime_gtk.hpp"

namespace qel {
namespace {

std::unique_ptr<Runtime> shipped_runtime(const AppContext& context) { return gtk::make_gtk_runtime(context, {}); }

}  // namespace

const BuildSettings& build_settings() {
  static const BuildSettings settings{.make_runtime = &shipped_runtime};
  return settings;
}

}  // namespace qel
