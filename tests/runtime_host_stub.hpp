#pragma once
// A runtime host that holds every close request for its page, hands the run events to
// `on_event` and ignores the rest, for testing what the runtime itself does with windows.

#include <functional>

#include "platform/core/runtime.hpp"

namespace qel::testing {

struct RuntimeHostStub final : RuntimeHost {
  bool hold_closes = false;
  std::function<void(const RunEvent&)> on_event;
  void run_event(const RunEvent& event) override {
    if (on_event) on_event(event);
  }
  bool close_requested(const std::string&) override { return hold_closes; }
  void receive(CommandCall, ReadSome) override {}
  void invoke(CommandCall) override {}
  void page_reset(const std::string&) override {}
  void new_window_requested(const std::string&, const std::string&) override {}
  void menu_item_selected(const std::string&, const std::string&) override {}
  void close_waits(const std::string&) override {}
  void quit_requested() override {}
};

}  // namespace qel::testing
