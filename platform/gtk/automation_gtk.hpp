#pragma once
// Letting WebDriver drive the web views of a context.

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/core/app_config.hpp"

namespace qel::gtk {

// Sessions name the application as configured; the driver's first browsing context is the
// view `first_view` gives (none: there is none yet).
void allow_automation(WebKitWebContext* context, const AppContext& app, std::function<WebKitWebView*()> first_view);

}  // namespace qel::gtk
