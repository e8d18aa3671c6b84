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
