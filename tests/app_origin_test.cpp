/*
 * Checks which addresses a window may load, first by address alone and then together with the kind
 * of request. An address outside the app's origin is refused for a navigation but handed outside
 * for a new window.
 */
#include <gtest/gtest.h>

#include "platform/core/app_origin.hpp"

using namespace qel;

TEST(AppOrigin, AWindowNavigatesOnlyWithinTheAppOrigin) {
  struct Case {
    std::string url;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"qel://localhost/", true},
                                         {"qel://localhost/index.html", true},
                                         {"QEL://LOCALHOST/x", true},
                                         {"qel://localhost", true},
                                         {"about:blank", true},
                                         {"qel://localhost.evil.org/", false},
                                         {"qel://evil/", false},
                                         {"qel://user@localhost/", false},
                                         {"https://example.org/", false},
                                         {"file:///home/u/a.qel", false},
                                         {"data:text/html,x", false},
                                         {"javascript:alert(1)", false},
                                         {"about:config", false},
                                         {"", false}})
    EXPECT_EQ(navigation_allowed(c.url), c.allowed) << c.url;
}

TEST(AppOrigin, ANewBrowsingWindowIsHandedOutsideWhateverItsAddress) {
  using D = NavigationDecision;
  using R = NavigationRequest;
  EXPECT_EQ(decide_navigation(R::navigate, "qel://localhost/index.html"), D::allow);
  EXPECT_EQ(decide_navigation(R::navigate, "about:srcdoc"), D::allow);
  EXPECT_EQ(decide_navigation(R::navigate, "https://example.org/"), D::refuse);
  EXPECT_EQ(decide_navigation(R::navigate, ""), D::refuse);
  EXPECT_EQ(decide_navigation(R::new_window, "https://example.org/"), D::hand_outside);
  // Even the app's own address goes outside here, so the kind of request decides before the
  // address does.
  EXPECT_EQ(decide_navigation(R::new_window, "qel://localhost/"), D::hand_outside);
}
