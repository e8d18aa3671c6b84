#include "platform/gtk/input_order_gtk.hpp"

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gtk/gdk_event_ptr.hpp"

namespace qel::gtk {
namespace {

using Taken = std::function<void(InputOrder::Taken)>;

std::optional<std::uint64_t> count_in(JSCValue* report, const char* name) {
  GObjectPtr<JSCValue> value = adopt(jsc_value_object_get_property(report, name));
  if (!value || !jsc_value_is_number(value.get())) return std::nullopt;
  const double count = jsc_value_to_double(value.get());
  if (!(count >= 0 && count < 9e15)) return std::nullopt;
  return static_cast<std::uint64_t>(count);
}

void on_taken(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* report = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(report)) return;
  const auto marks = count_in(report, "marks");
  const auto buttons = count_in(report, "buttons");
  if (marks && buttons) (*static_cast<Taken*>(data))(InputOrder::Taken{*marks, *buttons});
}

void free_taken(gpointer data, GClosure*) { delete static_cast<Taken*>(data); }

GdkEventPtr mark_key(GdkWindow* target, GdkEventType type) {
  GdkEventPtr key(gdk_event_new(type));
  key->key.window = GDK_WINDOW(g_object_ref(target));
  key->key.send_event = TRUE;
  key->key.time = GDK_CURRENT_TIME;
  key->key.keyval = GDK_KEY_F24;
  key->key.string = g_strdup("");
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target));
  gdk_event_set_device(key.get(), gdk_seat_get_keyboard(seat));
  return key;
}

constexpr GdkModifierType kButtons =
    GdkModifierType(GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK);

// The page counts each press and release of the three buttons the view hands on; it hears no
// double or triple press, which the view only counts into the clicks, and no release of the
// secondary button, whose press asked for the context menu (where the page keeps the menu and
// hears the release, the order counts on from the page's count).
bool page_counts(const GdkEventButton& button) {
  if (button.button < 1 || button.button > 3) return false;
  return button.type == GDK_BUTTON_PRESS || (button.type == GDK_BUTTON_RELEASE && button.button != GDK_BUTTON_SECONDARY);
}

// The toolkit follows the second (third) press of a click with a double (triple) press; the
// view counts the clicks itself and hands the page only one of the two, the latter when it finds
// it next in the toolkit's queue. A press handed on from the order finds none there and makes the
// click, so the double or triple press that was held behind it goes no further.
bool counted_click(const GdkEvent& event) { return event.type == GDK_2BUTTON_PRESS || event.type == GDK_3BUTTON_PRESS; }

InputOrder::Input input_of(const GdkEvent& event) {
  switch (event.type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      return InputOrder::Input::key;
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      return page_counts(event.button) ? InputOrder::Input::button : InputOrder::Input::press;
    case GDK_MOTION_NOTIFY:
      return (event.motion.state & kButtons) ? InputOrder::Input::press : InputOrder::Input::hover;
    default:
      return InputOrder::Input::press;
  }
}

}  // namespace

void hear_marks_taken(WebKitUserContentManager* content, Taken taken) {
  g_signal_connect_data(content, "script-message-received::qelMarksTaken", G_CALLBACK(&on_taken),
                        new Taken(std::move(taken)), &free_taken, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(content, "qelMarksTaken");
}

ViewInput::ViewInput(WebKitWebView* view)
    : view_(GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref(view)))), order_([this] { return send_mark(); }) {
  for (const char* signal : {"key-press-event", "key-release-event", "button-press-event", "button-release-event",
                             "motion-notify-event", "scroll-event"})
    g_signal_connect(view, signal, G_CALLBACK(&ViewInput::on_event), this);
  g_signal_connect(view, "grab-notify", G_CALLBACK(&ViewInput::on_grab), this);
}

ViewInput::~ViewInput() { g_signal_handlers_disconnect_by_data(view_.get(), this); }

// Runs before the view's own handling: input the order holds goes no further now.
gboolean ViewInput::on_event(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<ViewInput*>(data);
  if (self->passing_) return FALSE;
  std::shared_ptr<GdkEvent> copy(gdk_event_copy(event), &gdk_event_free);
  const bool goes_on = self->order_.arrive(input_of(*event), [self, copy] {
    if (!counted_click(*copy)) self->pass(*copy);
  });
  return goes_on ? FALSE : TRUE;
}

// A menu of the view's own (the context menu, a select's list) or a dialog takes the pointer:
// a release that reached the view just before reaches no page.
void ViewInput::on_grab(GtkWidget*, gboolean unshadowed, gpointer data) {
  if (!unshadowed) static_cast<ViewInput*>(data)->order_.buttons_forgone();
}

void ViewInput::pass(GdkEvent& event) {
  passing_ = true;
  gtk_widget_event(GTK_WIDGET(view_.get()), &event);
  passing_ = false;
}

bool ViewInput::send_mark() {
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(view_.get()));
  if (!target || !gtk_widget_get_realized(GTK_WIDGET(view_.get()))) return false;
  pass(*mark_key(target, GDK_KEY_PRESS));
  pass(*mark_key(target, GDK_KEY_RELEASE));
  return true;
}

}  // namespace qel::gtk
