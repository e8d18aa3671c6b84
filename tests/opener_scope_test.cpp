/*
 * Checks which addresses the opener's scope allows, using the scope from the app's own
 * configuration and not one written for the test, so a change to that configuration shows up here.
 */
#include <gtest/gtest.h>

#include "platform/core/app_config.hpp"
#include "platform/facilities/opener/opener_scope.hpp"

using namespace qel;

TEST(OpenerScope, OpensWebMailAndTelephoneAddressesOnly) {
  // The asset table is empty because the scope does not depend on any page content.
  const AppContext context = build_app_context(AssetTable({}, {}));
  OpenerScope scope(context.access.facility_scope("opener"));
  struct Case {
    std::string url;
    bool opens;
  };
  // The scheme is matched without regard to case. An allowed scheme is not enough:
  // "http:example.org" lacks the slashes, and a space or a trailing line break spoils an otherwise
  // good address. An address without a scheme, such as "//example.org/", is refused too, as is the
  // app's own qel scheme.
  for (const Case& c : std::vector<Case>{{"https://example.org/a?b#c", true},
                                         {"http://127.0.0.1:8080/", true},
                                         {"HTTPS://EXAMPLE.ORG/", true},
                                         {"mailto:someone@example.org", true},
                                         {"tel:+49123", true},
                                         {"file:///etc/passwd", false},
                                         {"javascript:alert(1)", false},
                                         {"ssh://host", false},
                                         {"qel://localhost/", false},
                                         {"http:example.org", false},
                                         {"https://exa mple.org/", false},
                                         {"https://example.org/\n", false},
                                         {"//example.org/", false},
                                         {"", false}})
    EXPECT_EQ(scope.allows(c.url), c.opens) << c.url;
}
