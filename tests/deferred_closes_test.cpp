// Close requests of a window with an open dialog, kept until its dialogs have ended, on a
// fake runtime.
#include <gtest/gtest.h>

#include "tests/fake_app.hpp"
#include "tests/runtime_host_stub.hpp"

using namespace qel;
using namespace qel::testing;

namespace {

struct Windows {
  RuntimeHostStub host;
  FakeRuntime runtime;

  Windows() {
    runtime.set_host(host);
    for (const char* label : {"main", "window-w1"}) runtime.add_window(label);
  }
  // Shows a dialog modal to the window; answers it through the returned index.
  std::size_t show(const std::string& window) {
    DialogRequest request;
    request.window = window;
    runtime.show_dialog(std::move(request), [](DialogAnswer) {});
    return runtime.dialog_answers.size() - 1;
  }
  void end(std::size_t dialog) { runtime.dialog_answers.at(dialog)(DialogAnswer{}); }
  void pass_timers() {
    for (auto& timer : std::exchange(runtime.timers, {})) timer();
  }
};

}  // namespace

TEST(RuntimeDeferredCloses, ARequestWithoutADialogIsMadeAtOnce) {
  Windows w;
  w.end(w.show("window-w1"));
  EXPECT_TRUE(w.runtime.request_close("main"));
  EXPECT_EQ(w.runtime.close_requests, std::vector<std::string>{"main"});
  EXPECT_TRUE(w.runtime.timers.empty());
  EXPECT_FALSE(w.runtime.request_close("window-nobody"));
}

TEST(RuntimeDeferredCloses, ARequestIsKeptUntilAMomentAfterTheWindowsLastDialogHasEnded) {
  Windows w;
  const std::size_t first = w.show("main");
  const std::size_t second = w.show("main");
  const std::size_t elsewhere = w.show("window-w1");
  EXPECT_TRUE(w.runtime.request_close("main"));
  EXPECT_TRUE(w.runtime.close_requests.empty());

  w.end(first);
  w.end(elsewhere);
  EXPECT_TRUE(w.runtime.timers.empty());  // main still has a dialog
  w.end(second);
  ASSERT_EQ(w.runtime.timer_delays, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(250)});
  EXPECT_TRUE(w.runtime.close_requests.empty());
  w.pass_timers();
  EXPECT_EQ(w.runtime.close_requests, std::vector<std::string>{"main"});
  EXPECT_EQ(w.runtime.destroyed, std::vector<std::string>{"main"});
}

TEST(RuntimeDeferredCloses, TheNextDialogShownInTheMomentKeepsTheRequestLonger) {
  Windows w;
  const std::size_t question = w.show("main");
  w.runtime.request_close("main");
  w.end(question);
  const std::size_t save_as = w.show("main");  // the Save As that follows "Save"
  w.pass_timers();
  EXPECT_TRUE(w.runtime.close_requests.empty());
  w.end(save_as);
  w.pass_timers();
  EXPECT_EQ(w.runtime.close_requests, std::vector<std::string>{"main"});
}

TEST(RuntimeDeferredCloses, ADialogThatEndsWithoutAKeptRequestClosesNothing) {
  Windows w;
  w.end(w.show("main"));
  EXPECT_TRUE(w.runtime.timers.empty());
  w.show("");  // a dialog of no window holds no window's requests
  w.runtime.request_close("window-w1");
  EXPECT_EQ(w.runtime.close_requests, std::vector<std::string>{"window-w1"});
}

TEST(RuntimeDeferredCloses, AWindowThatGoesTakesItsKeptRequestAndDialogCountAlong) {
  Windows w;
  const std::size_t dialog = w.show("main");
  w.runtime.request_close("main");
  w.runtime.destroy_window("main");
  w.runtime.add_window("main");  // made again under the same label
  w.end(dialog);
  w.pass_timers();
  EXPECT_TRUE(w.runtime.close_requests.empty());
  w.runtime.request_close("main");
  EXPECT_EQ(w.runtime.close_requests, std::vector<std::string>{"main"});
}
