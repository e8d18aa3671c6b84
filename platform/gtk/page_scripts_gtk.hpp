#pragma once
// Adding page scripts (platform/core/page_scripts.hpp) to a web view's content.

#include <webkit2/webkit2.h>

#include "platform/core/page_scripts.hpp"

namespace qel::gtk {

void inject_page_script(WebKitUserContentManager* content, const PageScript& page_script);

}  // namespace qel::gtk
