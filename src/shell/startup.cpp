/*
 * Runs the context builder on a named thread with its own stack size and hands the result back to
 * the caller.
 */
#include "src/shell/startup.hpp"

#include <optional>
#include <string>

#include "platform/core/fatal.hpp"
#include "platform/core/startup_thread.hpp"

namespace qel {

// sizeof counts the terminating zero: 33 - 1 = 32.
static_assert(sizeof kStartupThreadName - 1 == 32);

AppContext create_context_on_startup_thread(ContextBuilder build, AssetTable assets) {
  std::optional<AppContext> context;
  // The lambda may capture locals by reference because this call waits for the thread.
  auto outcome = run_on_thread(kStartupThreadName, kStartupThreadStack,
                               [&] { context.emplace(build(std::move(assets))); });
  if (!outcome) exit_fatally("unable to create thread with 8MiB stack: " + outcome.error());
  if (outcome.value() == ThreadOutcome::failed || !context)
    exit_fatally("the generated application context failed while it was being created");
  return std::move(*context);
}

}  // namespace qel
