// The GTK menu bar in a plain window; needs a display (the test command runs under Xvfb).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/gtk/menu_bar_gtk.hpp"
#include "platform/gtk/predefined_items_gtk.hpp"
#include "src/shell/menu_bar.hpp"
#include "tests/gtk_pump.hpp"

using namespace qel;
using namespace qel::gtk;
using namespace qel::testing_gtk;

namespace {

// GTK hands over the list, which must be freed, but not the widgets in it; the returned pointers
// stay good only while the container keeps its children.
std::vector<GtkWidget*> children(GtkWidget* container) {
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  std::vector<GtkWidget*> out;
  for (GList* l = list; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
  g_list_free(list);
  return out;
}

// Own items and predefined items report to separate lists, so a test can tell which handler was
// called.
struct Picked {
  std::vector<std::string> ids;
  std::vector<PredefinedKind> kinds;
};

class MenuBarGtk : public testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once with the members still null, and TearDown runs all the same,
    // which is why it checks them.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // This reference belongs to the fixture and is dropped in TearDown; the window takes its own
    // when the group is added.
    accelerators_ = gtk_accel_group_new();
    gtk_window_add_accel_group(window_, accelerators_);
    bar_ = build_gtk_menu_bar(shell_menu_bar(), accelerators_,
                              {[this](const std::string& id) { picked_.ids.push_back(id); },
                               [this](PredefinedKind kind) { picked_.kinds.push_back(kind); }});
    // Two entries, so that text copied from one can be pasted into the other.
    entry_ = gtk_entry_new();
    other_ = gtk_entry_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), bar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), entry_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), other_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show_all(GTK_WIDGET(window_));
    // Lets GTK map and lay out the window before a test sends it anything.
    pump();
  }
  void TearDown() override {
    // Destroying the window destroys the box, bar and entries inside it, so they need no release
    // of their own.
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    if (accelerators_) g_object_unref(accelerators_);
    pump();
  }

  // Separators are children too and take up an index: in File, Save is 4, after New, Open, Open by
  // URL and a separator. A wrong index throws instead of reading past the end.
  GtkWidget* item(size_t submenu, size_t index) {
    GtkWidget* title = children(bar_).at(submenu);
    return children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(title))).at(index);
  }
  // Asks the window's accelerator groups directly, without a key event, so the result tells
  // whether the shortcut is bound.
  bool accelerate(guint key, GdkModifierType modifiers) {
    return gtk_accel_groups_activate(G_OBJECT(window_), key, modifiers);
  }

  GtkWindow* window_ = nullptr;
  GtkAccelGroup* accelerators_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* entry_ = nullptr;
  GtkWidget* other_ = nullptr;
  Picked picked_;
};

}  // namespace

TEST_F(MenuBarGtk, ShowsTheFourSubmenusWithTheirLabels) {
  std::vector<std::string> titles, file;
  for (GtkWidget* title : children(bar_)) titles.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(title)));
  EXPECT_EQ(titles, (std::vector<std::string>{"QEL Studio", "File", "Edit", "View"}));
  // Separators have no label worth comparing, so they are written as "---" to check their places
  // as well.
  for (GtkWidget* entry : children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(children(bar_)[1]))))
    file.push_back(GTK_IS_SEPARATOR_MENU_ITEM(entry) ? "---" : gtk_menu_item_get_label(GTK_MENU_ITEM(entry)));
  EXPECT_EQ(file, (std::vector<std::string>{"New", "Open\u2026", "Open by URL\u2026", "---", "Save", "Save As\u2026",
                                            "---", "Close Window"}));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(item(0, 10))), "Quit QEL Studio");
}

TEST_F(MenuBarGtk, OwnShortcutsFireTheirItemOnceWithItsId) {
  const auto ctrl = GDK_CONTROL_MASK;
  // In C++ the union of two modifier values is an integer, so Ctrl with Shift has to be cast back
  // to the enum.
  const std::tuple<guint, GdkModifierType, const char*> table[] = {
      {GDK_KEY_n, ctrl, "file-new"},
      {GDK_KEY_o, ctrl, "file-open"},
      {GDK_KEY_s, ctrl, "file-save"},
      {GDK_KEY_s, GdkModifierType(ctrl | GDK_SHIFT_MASK), "file-save-as"},
      {GDK_KEY_w, ctrl, "file-close"},
      {GDK_KEY_plus, ctrl, "view-zoom-in"},
      {GDK_KEY_minus, ctrl, "view-zoom-out"},
      {GDK_KEY_0, ctrl, "view-fit"},
      {GDK_KEY_backslash, ctrl, "view-toggle-panel"},
  };
  for (const auto& [key, modifiers, id] : table) {
    // Cleared for each row, so the comparison also fails if one shortcut fires its item twice or
    // fires a neighbour's.
    picked_ = {};
    EXPECT_TRUE(accelerate(key, modifiers)) << id;
    EXPECT_EQ(picked_.ids, std::vector<std::string>{id});
    EXPECT_TRUE(picked_.kinds.empty());
  }
}

TEST_F(MenuBarGtk, ThePagesEditShortcutsAreShownButNotBound) {
  // No accelerator may claim these keys, so activation returns false and neither handler hears of
  // it.
  for (guint key : {GDK_KEY_z, GDK_KEY_y, GDK_KEY_x, GDK_KEY_c, GDK_KEY_v, GDK_KEY_a})
    EXPECT_FALSE(accelerate(key, GDK_CONTROL_MASK)) << gdk_keyval_name(key);
  EXPECT_TRUE(picked_.ids.empty());
  EXPECT_TRUE(picked_.kinds.empty());

  guint key = 0;
  GdkModifierType modifiers{};
  // Item 4 of Edit is Copy, after Undo, Redo, a separator and Cut. The shortcut is read from the
  // label, the only place where it appears, as the loop above found it unbound.
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item(2, 4)))), &key, &modifiers);
  EXPECT_EQ(key, guint(GDK_KEY_c));
  EXPECT_EQ(modifiers, GDK_CONTROL_MASK);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(item(2, 4))), "_Copy");

  // Hide is a predefined item as well, yet its shortcut is bound: only the editing keys are left
  // out.
  EXPECT_TRUE(accelerate(GDK_KEY_h, GDK_CONTROL_MASK));
  EXPECT_EQ(picked_.kinds, std::vector<PredefinedKind>{PredefinedKind::hide});
}

TEST_F(MenuBarGtk, PickingAPredefinedItemNeverReachesTheOwnItemHandler) {
  using K = PredefinedKind;
  // Pairs of submenu and index. The indices left out are separators or own items, such as {0, 2},
  // which is picked at the end to show the other handler.
  const std::pair<size_t, size_t> predefined[] = {{0, 0}, {0, 4}, {0, 6}, {0, 7}, {0, 8}, {0, 10}, {2, 0},
                                                  {2, 1}, {2, 3}, {2, 4}, {2, 5}, {2, 6}};
  for (auto [sub, index] : predefined) gtk_menu_item_activate(GTK_MENU_ITEM(item(sub, index)));
  EXPECT_TRUE(picked_.ids.empty());
  // The order follows the table above, so a handler given the wrong kind shows up at its position.
  EXPECT_EQ(picked_.kinds, (std::vector<K>{K::about, K::services, K::hide, K::hide_others, K::show_all, K::quit,
                                           K::undo, K::redo, K::cut, K::copy, K::paste, K::select_all}));
  gtk_menu_item_activate(GTK_MENU_ITEM(item(0, 2)));
  EXPECT_EQ(picked_.ids, std::vector<std::string>{"app-check-updates"});
}

TEST_F(MenuBarGtk, EditItemsSendTheirShortcutToTheWindowAsKeys) {
  gtk_entry_set_text(GTK_ENTRY(entry_), "copied text");
  gtk_widget_grab_focus(entry_);
  // Taking the focus can select an entry's whole text, which would make the check of select_all
  // pass by itself; the selection is emptied first.
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, 0);
  pump();

  carry_out_predefined(PredefinedKind::select_all, window_, {});
  // The shortcut travels as key events, so its effect shows only after the main loop has run. The
  // text has 11 characters, hence a selection from 0 to 11.
  ASSERT_TRUE(pump_until([&] {
    gint start = 0, end = 0;
    return gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &start, &end) && start == 0 && end == 11;
  }));
  carry_out_predefined(PredefinedKind::copy, window_, {});
  // A copy changes nothing visible to wait for, so a fixed 50 ms lets the key be handled before
  // the focus moves; otherwise it could reach the other, empty entry.
  pump(std::chrono::milliseconds(50));
  gtk_widget_grab_focus(other_);
  carry_out_predefined(PredefinedKind::paste, window_, {});
  EXPECT_TRUE(pump_until([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(other_))) == "copied text"; }));
  EXPECT_TRUE(picked_.ids.empty());
}

TEST_F(MenuBarGtk, UndoAndRedoSendTheirKeysToTheWindow) {
  std::vector<std::pair<guint, guint>> pressed;
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast; it cannot
  // capture, so the list comes in through data.
  auto record = +[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
    // With Shift held the key may arrive as a capital Z, so it is lowered, and the mask drops
    // unrelated state such as Num Lock.
    static_cast<std::vector<std::pair<guint, guint>>*>(data)->emplace_back(
        gdk_keyval_to_lower(event->keyval), event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK));
    // Marks the event as handled, so the window does not pass the key on to its widgets.
    return TRUE;
  };
  gulong handler = g_signal_connect(window_, "key-press-event", G_CALLBACK(record), &pressed);
  carry_out_predefined(PredefinedKind::undo, window_, {});
  carry_out_predefined(PredefinedKind::redo, window_, {});
  EXPECT_TRUE(pump_until([&] { return pressed.size() == 2; }));
  // The handler points at the local list, and TearDown pumps events again after that list is gone.
  g_signal_handler_disconnect(window_, handler);
  EXPECT_EQ(pressed, (std::vector<std::pair<guint, guint>>{{GDK_KEY_z, GDK_CONTROL_MASK},
                                                           {GDK_KEY_z, GDK_CONTROL_MASK | GDK_SHIFT_MASK}}));
}

TEST_F(MenuBarGtk, QuitAsksTheCallerAndTheInertItemsDoNothing) {
  int quits = 0;
  // Only the second member is set, the one that quit calls.
  const PredefinedReach reach{{}, [&] { ++quits; }};
  for (PredefinedKind kind : {PredefinedKind::about, PredefinedKind::services, PredefinedKind::hide_others})
    carry_out_predefined(kind, window_, reach);
  // Events are run before checking, so that an effect arriving late through the main loop would be
  // noticed too.
  pump(std::chrono::milliseconds(20));
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window_)));
  carry_out_predefined(PredefinedKind::quit, window_, reach);
  // Checked without pumping: the callback has to run within the call itself.
  EXPECT_EQ(quits, 1);
}
