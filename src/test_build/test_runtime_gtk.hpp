#pragma once
// The test build's runtime: the GTK runtime open to WebDriver automation, reporting page
// mounts, with its dialogs answered from the script of --dialog-script=PATH
// (src/test_build/scripted_dialogs_gtk.hpp) and shown natively without one.

#include <memory>

#include "platform/core/app_config.hpp"
#include "platform/core/runtime.hpp"

namespace qel {

std::unique_ptr<Runtime> test_runtime(const AppContext& context);

}  // namespace qel
