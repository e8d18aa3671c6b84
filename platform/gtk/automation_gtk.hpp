#pragma once
// Letting WebDriver drive the web views of a context.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/core/app_config.hpp"

namespace qel::gtk {

// Sessions name the application as configured; the driver's first browsing context is the
// view that `view_of` gives for the first driven window (platform/core/automation.hpp; none:
// there is none yet).
using ViewOf = std::function<WebKitWebView*(const std::string& label)>;
void allow_automation(WebKitWebContext* context, const AppContext& app, ViewOf view_of);

}  // namespace qel::gtk
