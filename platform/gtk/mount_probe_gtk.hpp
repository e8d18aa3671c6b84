#pragma once
// Test builds only: reports on stdout ("page-mounted <monotonic µs>") when a
// window's application page has mounted, for the start-up benchmark.

#include <webkit2/webkit2.h>

namespace qel::gtk {

void install_mount_probe(WebKitUserContentManager* content);

}  // namespace qel::gtk
