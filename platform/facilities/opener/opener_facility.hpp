#pragma once
// The opener facility: hands addresses in its scope to the system's default handler.

#include "platform/core/app.hpp"

namespace qel {

// "open_url" {url} → null once handed over. Every page gets the link-click script
// (platform/facilities/opener/link_click.js).
Facility opener_facility();

}  // namespace qel
