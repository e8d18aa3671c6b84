// The native message boxes as the user meets them: real GTK dialogs on a display (the test
// command runs them under Xvfb), closed with a real Escape key press and with the window
// manager's close message.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <optional>

#include "platform/gtk/dialogs_gtk.hpp"
#include "tests/gtk_pump.hpp"

using namespace qel;
using namespace qel::gtk;
using namespace qel::testing_gtk;

namespace {

class DialogsGtkNativeMessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    parent_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_widget_show_all(GTK_WIDGET(parent_));
    pump(std::chrono::milliseconds(50));
  }
  void TearDown() override {
    if (parent_) gtk_widget_destroy(GTK_WIDGET(parent_));
    pump();
  }

  // Shows the box and gives it once it is on screen.
  GtkWidget* show(DialogRequest request) {
    dialogs_->show(parent_, std::move(request), [this](DialogAnswer a) { answer_ = a.button; });
    GtkWidget* box = nullptr;
    pump_until([&] { return (box = open_box()) != nullptr && gtk_widget_get_mapped(box); });
    return box;
  }

  GtkWidget* open_box() const {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_window_get_transient_for(GTK_WINDOW(l->data)) == parent_)
        found = GTK_WIDGET(l->data);
    g_list_free(all);
    return found;
  }

  // A real Escape key press, through the X server's test extension, into the box, which
  // has the keyboard focus. No other test on the display takes the focus.
  static void press_escape(GtkWidget* box) {
    GdkWindow* window = gtk_widget_get_window(box);
    Display* x = gdk_x11_display_get_xdisplay(gdk_window_get_display(window));
    XSetInputFocus(x, gdk_x11_window_get_xid(window), RevertToParent, CurrentTime);
    pump(std::chrono::milliseconds(100));
    const KeyCode escape = XKeysymToKeycode(x, XK_Escape);
    XTestFakeKeyEvent(x, escape, True, CurrentTime);
    XTestFakeKeyEvent(x, escape, False, CurrentTime);
    XFlush(x);
  }

  // What a window manager sends when the user closes the window from its frame.
  static void send_window_manager_close(GtkWidget* box) {
    GdkWindow* window = gtk_widget_get_window(box);
    GdkDisplay* display = gdk_window_get_display(window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gdk_x11_window_get_xid(window);
    event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(gdk_x11_get_xatom_by_name_for_display(display, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    Display* x = gdk_x11_display_get_xdisplay(display);
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XFlush(x);
  }

  static DialogRequest question() {
    DialogRequest r;
    r.kind = DialogRequest::Kind::ask;
    r.window = "main";
    r.title = "Unsaved Changes";
    r.message = "\"Untitled\" has unsaved changes.";
    r.buttons = {"Save", "Don't Save"};
    r.dismissable = false;
    return r;
  }

  std::unique_ptr<DialogPresenter> dialogs_ = native_dialogs();
  GtkWindow* parent_ = nullptr;
  std::optional<int> answer_;
};

}  // namespace

TEST_F(DialogsGtkNativeMessageBox, TheUnsavedChangesQuestionIgnoresEscapeAndTheWindowManagersClose) {
  GtkWidget* box = show(question());
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(gtk_window_get_deletable(GTK_WINDOW(box)));

  press_escape(box);
  pump(std::chrono::milliseconds(300));
  EXPECT_EQ(open_box(), box) << "Escape closed the question";
  send_window_manager_close(box);
  pump(std::chrono::milliseconds(300));
  EXPECT_EQ(open_box(), box) << "the window manager's close closed the question";
  EXPECT_FALSE(answer_);

  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), 1)));
  ASSERT_TRUE(pump_until([&] { return answer_.has_value() && open_box() == nullptr; }));
  EXPECT_EQ(*answer_, 1);
}

TEST_F(DialogsGtkNativeMessageBox, AMessageIsDismissedByEscapeAndByTheWindowManagersClose) {
  DialogRequest message;
  message.kind = DialogRequest::Kind::message;
  message.window = "main";
  message.message = "QEL Studio is up to date.";
  message.buttons = {"OK"};

  GtkWidget* box = show(message);
  ASSERT_NE(box, nullptr);
  press_escape(box);
  ASSERT_TRUE(pump_until([&] { return answer_.has_value() && open_box() == nullptr; })) << "Escape";
  EXPECT_EQ(*answer_, -1);

  answer_.reset();
  box = show(message);
  ASSERT_NE(box, nullptr);
  send_window_manager_close(box);
  ASSERT_TRUE(pump_until([&] { return answer_.has_value() && open_box() == nullptr; })) << "close";
  EXPECT_EQ(*answer_, -1);
}
