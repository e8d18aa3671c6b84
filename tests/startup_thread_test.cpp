/*
 * Checks that the application context is built on a thread set up for it and handed back to the
 * caller. The builder runs on that thread, so it can measure its own stack and name. A builder
 * that fails ends the process with code 101 instead of returning an error.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include "platform/core/fatal.hpp"
#include "src/shell/startup.hpp"

using namespace qel;

TEST(StartupThread, BuildsTheContextOnANamedThreadWithAnEightMebibyteStack) {
  size_t stack = 0;
  // Linux limits a thread's name to 15 characters and a terminating zero, which is why just the
  // first 15 of the constant are compared below.
  char name[16] = {};
  AppContext context = create_context_on_startup_thread(
      [&](AssetTable assets) {
        // Asks for the attributes of the running thread, which shows the stack it really got; this
        // may be larger than requested, hence the check for at least that size.
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        pthread_getname_np(pthread_self(), name, sizeof name);
        return build_app_context(assets);
      },
      interface_asset_table());
  EXPECT_GE(stack, kStartupThreadStack);
  EXPECT_EQ(std::string(name), std::string(kStartupThreadName).substr(0, 15));
  EXPECT_EQ(context.config.identifier, "studio.qel.qel-studio");
  EXPECT_NE(context.assets.find("/index.html"), nullptr);
}

// The builder's own message comes first and the general line second. The lambda spells out its
// return type because its body returns nothing to deduce it from.
TEST(StartupThreadDeathTest, AFailingContextBuilderPrintsItsMessageThenOneLineAndExits101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(create_context_on_startup_thread(
                  [](AssetTable) -> AppContext { fatal("invalid development server address: nope"); },
                  interface_asset_table()),
              testing::ExitedWithCode(101),
              "^invalid development server address: nope\n"
              "the generated application context failed while it was being created\n$");
}

// The pattern is not anchored here, so other text around the general line is accepted.
TEST(StartupThreadDeathTest, AnyExceptionInTheBuilderIsFatalToo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(create_context_on_startup_thread(
                  [](AssetTable) -> AppContext { throw std::bad_alloc(); }, interface_asset_table()),
              testing::ExitedWithCode(101), "failed while it was being created");
}
