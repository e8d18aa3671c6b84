#pragma once
// The update service's view of the running shell: the registered updater facility, the
// PendingUpdate record, emission to all windows and the restart after an install.

#include <functional>

#include "platform/facilities/updater/updater_facility.hpp"
#include "src/lib/update_host.hpp"

namespace qel {

using EmitToAll = std::function<void(const std::string& event, const nlohmann::json& payload)>;

class ShellUpdateHost final : public UpdateHost {
 public:
  ShellUpdateHost(updater::UpdaterFacility facility, PendingUpdate& pending, EmitToAll emit);

  Result<updater::Updater> updater() override;
  PendingUpdate& pending_update() override;
  void emit_to_all(const std::string& event, const nlohmann::json& payload) override;
  Status restart() override;

 private:
  updater::UpdaterFacility facility_;
  PendingUpdate& pending_;
  EmitToAll emit_;
};

}  // namespace qel
