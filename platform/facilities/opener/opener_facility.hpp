#pragma once
// The opener facility: hands addresses in its scope to the system's default handler.

#include "platform/core/app.hpp"

namespace qel {

// "open_url" {url} → null once handed over. Every page gets the link-click script
// (platform/facilities/opener/link_click.js), and a page's request for a new browsing
// window opens its address in the system's handler; both only within the opener's scope.
Facility opener_facility();

}  // namespace qel
