#pragma once
// The rendering policy in the engine's terms: the web context's cache model and its web
// processes' memory limits, the network process's memory limits, and each view's
// hardware-acceleration policy.

#include <webkit2/webkit2.h>

#include "platform/core/rendering_policy.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

// The policy that QEL_RENDERING chooses; a value it cannot read is named on stderr.
RenderingPolicy rendering_policy_from_environment();

// A web context on `data` with the policy's cache model and memory limits. The network
// process's limits are set for the whole program, so this comes before its first context.
GObjectPtr<WebKitWebContext> new_web_context(WebKitWebsiteDataManager* data, const RenderingPolicy& policy);

// Settings for the web views: the policy's hardware acceleration, the engine's defaults else.
GObjectPtr<WebKitSettings> new_view_settings(const RenderingPolicy& policy);

}  // namespace qel::gtk
