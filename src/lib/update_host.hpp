#pragma once
// What the update service needs of the running application. The shell implements it over
// its records, event emission and the updater's configuration.

#include <nlohmann/json.hpp>

#include <string>

#include "platform/core/result.hpp"
#include "platform/facilities/updater/updater.hpp"
#include "src/lib/pending_update.hpp"

namespace qel {

class UpdateHost {
 public:
  virtual ~UpdateHost() = default;

  // A fresh updater from the updater's configuration.
  virtual Result<updater::Updater> updater() = 0;
  virtual PendingUpdate& pending_update() = 0;
  virtual void emit_to_all(const std::string& event, const nlohmann::json& payload) = 0;
  // Clean-up, start the program anew with the same arguments, end with status 0.
  // Returns only when that could not be done.
  virtual Status restart() = 0;
};

}  // namespace qel
