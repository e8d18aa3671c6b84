/*
 * Implements the mutex-guarded records that tie window labels to texts, files and claims, and
 * registers them with the App. LabelTexts holds at most one text for a label, while FileClaims can
 * hold several paths for one. Lookups hand out copies, so callers never keep a reference into a
 * map after its lock is released. A decision built from two calls is not atomic; take and
 * remove_if_holds exist to join the check and the removal under one lock.
 */
#include "src/shell/records.hpp"

#include "platform/core/app.hpp"
#include "platform/facilities/updater/pending_update.hpp"
#include "platform/facilities/updater/update_run.hpp"
#include "src/commands/address_downloads.hpp"

namespace qel {

void LabelTexts::put(const std::string& label, std::string text) {
  std::lock_guard lock(mutex_);
  // A second put for the same label replaces the first text.
  texts_[label] = std::move(text);
}

std::optional<std::string> LabelTexts::take(const std::string& label) {
  std::lock_guard lock(mutex_);
  // Extracting the node finds and removes the entry in one step, so of two concurrent takes only
  // one gets the text.
  auto node = texts_.extract(label);
  if (!node) return std::nullopt;
  return std::move(node.mapped());
}

void LabelTexts::remove(const std::string& label) {
  std::lock_guard lock(mutex_);
  texts_.erase(label);
}

void LabelTexts::remove_if_holds(const std::string& label, const std::string& text) {
  std::lock_guard lock(mutex_);
  // The comparison keeps a late removal from deleting a newer text that has since been put under
  // the label.
  if (auto it = texts_.find(label); it != texts_.end() && it->second == text) texts_.erase(it);
}

std::optional<std::string> LabelTexts::get(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = texts_.find(label);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, std::string>> LabelTexts::entries() const {
  std::lock_guard lock(mutex_);
  return {texts_.begin(), texts_.end()};
}

void FileClaims::add(const std::string& label, std::string path) {
  std::lock_guard lock(mutex_);
  // Equal pairs are kept too: a path claimed twice by one window needs two calls of
  // remove_if_holds.
  claims_.emplace(label, std::move(path));
}

void FileClaims::remove_if_holds(const std::string& label, const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto [it, end] = claims_.equal_range(label); it != end; ++it)
    if (it->second == path) {
      // Erasing invalidates the iterator, so the loop must end here; this also limits the removal
      // to one claim.
      claims_.erase(it);
      return;
    }
}

void FileClaims::remove(const std::string& label) {
  std::lock_guard lock(mutex_);
  claims_.erase(label);
}

std::vector<std::string> FileClaims::claims_of(const std::string& label) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (auto [it, end] = claims_.equal_range(label); it != end; ++it) paths.push_back(it->second);
  return paths;
}

std::vector<std::pair<std::string, std::string>> FileClaims::entries() const {
  std::lock_guard lock(mutex_);
  return {claims_.begin(), claims_.end()};
}

std::string LastFocused::get() const {
  std::lock_guard lock(mutex_);
  return label_;
}

void LastFocused::set(std::string label) {
  std::lock_guard lock(mutex_);
  label_ = std::move(label);
}

void create_records(App& app) {
  app.manage<PendingUpdate>();
  app.manage<UpdateRun>();
  app.manage<PendingFiles>();
  app.manage<PendingXml>();
  app.manage<LastFocused>();
  app.manage<WindowFiles>();
  app.manage<AddressDownloads>();
  app.manage<FileClaims>();
}

}  // namespace qel
