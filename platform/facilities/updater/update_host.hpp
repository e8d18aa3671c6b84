#pragma once
// What the update service needs of the running application. The shell implements it over
// its records, event emission and the updater's configuration.

#include <nlohmann/json.hpp>

#include <string>

#include "platform/core/result.hpp"
#include "platform/facilities/updater/pending_update.hpp"
#include "platform/facilities/updater/updater.hpp"

namespace qel {

class UpdateHost {
 public:
  virtual ~UpdateHost() = default;

  // A fresh updater from the updater's configuration.
  virtual Result<updater::Updater> updater() = 0;
  virtual PendingUpdate& pending_update() = 0;
  virtual void emit_to_all(const std::string& event, const nlohmann::json& payload) = 0;
  // Has the program started anew with the same arguments once this process has ended and
  // its clean-up has run; an error when that cannot be arranged.
  virtual Status restart() = 0;
};

}  // namespace qel
