// The opener facility on a fake runtime.
#include <gtest/gtest.h>

#include "platform/facilities/opener/opener_facility.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;

namespace {

// Two windows, so that the count of page scripts below shows one registration for the app and not
// one per window.
TestApp facilities_app() { return make_test_app({opener_facility()}, nullptr, {"main", "window-w1"}); }

}  // namespace

TEST(OpenerFacility, OpensOnlyAddressesInItsScopeAndGivesEveryPageTheLinkClickScript) {
  TestApp t = facilities_app();
  EXPECT_EQ(describe(t.call("plugin:opener|open_url", {{"url", "https://example.org/"}})->wait()), "json:null");
  // A refused address comes back to the calling page as an error that names it.
  EXPECT_EQ(describe(t.call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}})->wait()),
            "error:not allowed to open file:///etc/passwd: it is outside the opener's scope");
  // The runtime records what it was asked to open, so this shows that the refused address never
  // got that far.
  EXPECT_EQ(t.runtime->opened, std::vector<std::string>{"https://example.org/"});
  // Fatal, since the next line reads the first script.
  ASSERT_EQ(t.runtime->page_scripts.size(), 1u);
  EXPECT_NE(t.runtime->page_scripts[0].find("plugin:opener|open_url"), std::string::npos);

  // A page's request for a new browsing window goes to the browser only within the scope.
  t.app->new_window_requested("main", "file:///etc/passwd");
  t.app->new_window_requested("main", "mailto:a@example.org");
  EXPECT_EQ(t.runtime->opened, (std::vector<std::string>{"https://example.org/", "mailto:a@example.org"}));
}

// The facility supplies the handling of new-window requests: without it even an address that its
// scope would allow is dropped.
TEST(OpenerFacility, WithoutItAPagesRequestForANewWindowOpensNothing) {
  TestApp t = make_test_app({}, nullptr, {"main"});
  t.app->new_window_requested("main", "https://example.org/");
  EXPECT_TRUE(t.runtime->opened.empty());
}
