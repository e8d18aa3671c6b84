// The deep-link facility on the compiled configuration.
#include <gtest/gtest.h>

#include "platform/facilities/deep-link/deep_link_facility.hpp"
#include "tests/fake_app.hpp"

using namespace qel;
using namespace qel::testing;

// No value here differs from an empty list: without a configured scheme there are no start
// addresses to speak of.
TEST(DeepLinkFacility, TheCompiledConfigurationNamesNoSchemeSoNoAddressArrives) {
  TestApp t = make_test_app({deep_link_facility()});
  EXPECT_EQ(deep_link_start_addresses(*t.app), std::nullopt);
}
