/*
 * Builds the GTK runtime with the test options on, handing over the dialog factory as a function,
 * not called here.
 */
#include "src/test_build/test_runtime_gtk.hpp"

#include "platform/gtk/runtime_gtk.hpp"
#include "src/test_build/scripted_dialogs_gtk.hpp"

namespace qel {

std::unique_ptr<Runtime> test_runtime(const AppContext& context) {
  return gtk::make_gtk_runtime(
      context, {.allow_automation = true, .mount_probe = true, .dialogs = &scripted_dialogs_from_arguments});
}

}  // namespace qel
