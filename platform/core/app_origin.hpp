#pragma once
// The origin that every window's page is served from, and the IPC endpoint on it.

#include <string>
#include <string_view>

namespace qel {

inline constexpr std::string_view kAppScheme = "qel";
inline constexpr std::string_view kAppOrigin = "qel://localhost";
// Command calls are POST requests to this path followed by the percent-encoded key.
inline constexpr std::string_view kIpcPath = "/ipc/";

// The origin (scheme://host[:port]) of an absolute URL; empty when it has none.
std::string origin_of(std::string_view url);

inline bool is_app_page(std::string_view url) { return origin_of(url) == kAppOrigin; }

// Whether a window may navigate to the address: only within the app origin, and to the
// empty documents that frames start with.
inline bool navigation_allowed(std::string_view url) {
  return is_app_page(url) || url == "about:blank" || url == "about:srcdoc";
}

// What a window does with a navigation its page starts: a window's page never leaves the app
// origin; a new browsing window opens, if at all, in the system's browser.
enum class NavigationRequest { navigate, new_window };
enum class NavigationDecision {
  allow,         // the web view goes on
  refuse,        // it stays where it is
  hand_outside,  // it stays, and the address goes to the host to open outside
};

inline NavigationDecision decide_navigation(NavigationRequest request, std::string_view url) {
  if (request == NavigationRequest::new_window) return NavigationDecision::hand_outside;
  return navigation_allowed(url) ? NavigationDecision::allow : NavigationDecision::refuse;
}

}  // namespace qel
