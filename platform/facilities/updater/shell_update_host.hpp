#pragma once
// The update service's view of the running shell: the updater's configuration, the
// PendingUpdate record, emission to all windows and the restart after an install.

#include <functional>

#include "platform/facilities/updater/update_host.hpp"
#include "platform/facilities/updater/updater_config.hpp"

namespace qel {

using EmitToAll = std::function<void(const std::string& event, const nlohmann::json& payload)>;
// Queues a step for after the application has been released (App::after_end).
using AfterEnd = std::function<void(std::function<void()> step)>;

class ShellUpdateHost final : public UpdateHost {
 public:
  ShellUpdateHost(updater::UpdaterConfig config, PendingUpdate& pending, EmitToAll emit, AfterEnd after_end = {});

  Result<updater::Updater> updater() override;
  PendingUpdate& pending_update() override;
  void emit_to_all(const std::string& event, const nlohmann::json& payload) override;
  Status restart() override;

 private:
  updater::UpdaterConfig config_;
  PendingUpdate& pending_;
  EmitToAll emit_;
  AfterEnd after_end_;
};

}  // namespace qel
