#pragma once
// The scripts a window's page gets before its own code runs, and where they run. A runtime
// adds them to every web view it makes, each at document start and in the top frame alone:
// a frame never gets the bridge to the commands. The runtime's own scripts follow them.

#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct PageScript {
  std::string source;
  // Only in the pages of the app origin (app_page_pattern); else in any page the top frame
  // shows, which only the test build's mount probe is.
  bool app_pages_only = true;
};

// The address pattern that matches every page of the app origin ("qel://localhost/*").
std::string app_page_pattern();

// The start-up script (window_bootstrap.js), called with the window's label.
std::string window_bootstrap_script(std::string_view label);

// What the page of the window `label` gets first: its start-up script, then the scripts the
// facilities added, in the order they were added; each only in app pages.
std::vector<PageScript> window_page_scripts(std::string_view label, const std::vector<std::string>& added);

}  // namespace qel
