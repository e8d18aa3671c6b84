/*
 * Keeps a mutex-guarded set of resolved paths; contains compares exact text, so its argument must
 * already be resolved.
 */
#include "platform/core/picked_paths.hpp"

#include "platform/core/resolve_path.hpp"

namespace qel {

void PickedPaths::add(std::string_view path) {
  // Resolved before locking, so file-system work never holds the mutex.
  auto resolved = resolve_path(path);
  if (!resolved) return;
  std::lock_guard lock(mutex_);
  resolved_.insert(resolved.take());
}

bool PickedPaths::contains(const std::string& resolved) const {
  std::lock_guard lock(mutex_);
  return resolved_.count(resolved) > 0;
}

}  // namespace qel
