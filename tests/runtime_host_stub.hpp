#pragma once
// A runtime host that holds every close request for its page and ignores the rest, for
// testing what the runtime itself does with windows.

#include "platform/core/runtime.hpp"

namespace qel::testing {

struct RuntimeHostStub final : RuntimeHost {
  bool hold_closes = false;
  void run_event(const RunEvent&) override {}
  bool close_requested(const std::string&) override { return hold_closes; }
  void receive(CommandCall, ReadSome) override {}
  void invoke(CommandCall) override {}
  void page_reset(const std::string&) override {}
  void new_window_requested(const std::string&, const std::string&) override {}
  void menu_item_selected(const std::string&) override {}
  void quit_requested() override {}
};

}  // namespace qel::testing
