/*
 * Answers dialogs from a JSON script without waiting for a user, and records what each would have
 * shown. For a request the real GTK dialog is built, its properties are read into JSON, and an
 * answer is looked up: first among the standing ones, then by position in the ordered list. The
 * record is written before the answer goes to the caller's callback, so it already holds the
 * dialog when the program reacts. The position, the record and the callbacks left unanswered last
 * as long as the presenter.
 */
#include "src/test_build/scripted_dialogs_gtk.hpp"

#include <nlohmann/json.hpp>

#include <vector>

#include "platform/core/process_arguments.hpp"
#include "platform/gtk/main_loop_gtk.hpp"

namespace qel {
namespace {

using namespace gtk;

constexpr std::string_view kDialogScriptArgument = "--dialog-script=";

using nlohmann::json;

const char* kind_name(DialogRequest::Kind kind) {
  switch (kind) {
    case DialogRequest::Kind::open: return "open";
    case DialogRequest::Kind::save: return "save";
    case DialogRequest::Kind::ask: return "ask";
    case DialogRequest::Kind::message: return "message";
  }
  return "";
}

// Other message types give null, which the description passes on as a JSON null.
const char* level_name(GtkMessageType type) {
  switch (type) {
    case GTK_MESSAGE_INFO: return "info";
    case GTK_MESSAGE_WARNING: return "warning";
    case GTK_MESSAGE_ERROR: return "error";
    case GTK_MESSAGE_QUESTION: return "question";
    default: return nullptr;
  }
}

// Modal to its parent alone: in the parent's own window group, which no other window shares.
bool window_modal(GtkWindow* box, GtkWindow* parent) {
  // GTK returns a shared default group for windows without one, so equal groups alone prove
  // nothing; the parent must also have a group of its own.
  return parent && gtk_window_get_modal(box) && gtk_window_get_transient_for(box) == parent &&
         gtk_window_has_group(parent) && gtk_window_get_group(box) == gtk_window_get_group(parent);
}

json read_json_file(const std::string& path) {
  gchar* text = nullptr;
  gsize length = 0;
  // A file that is missing or cannot be parsed counts as an empty object, so the lookups that
  // follow fall back to their defaults.
  if (!g_file_get_contents(path.c_str(), &text, &length, nullptr)) return json::object();
  GCharPtr owned(text);
  auto parsed = json::parse(std::string(text, length), nullptr, false);
  return parsed.is_discarded() ? json::object() : parsed;
}

json describe_filters(GtkFileChooser* chooser) {
  json filters = json::array();
  GSList* list = gtk_file_chooser_list_filters(chooser);
  for (GSList* f = list; f; f = f->next) {
    GtkFileFilter* filter = GTK_FILE_FILTER(f->data);
    json patterns = json::array();
    // The variant arrives with a floating reference; sinking it makes it ours to release below.
    GVariant* variant = g_variant_ref_sink(gtk_file_filter_to_gvariant(filter));
    GVariant* rules = g_variant_get_child_value(variant, 1);
    for (gsize i = 0; i < g_variant_n_children(rules); ++i) {
      guint32 type = 0;
      const gchar* pattern = nullptr;
      // "&s" borrows the string from the variant, so it is copied into the JSON before the
      // variants are released.
      g_variant_get_child(rules, i, "(u&s)", &type, &pattern);
      // Only rules of type 0, the glob patterns, are recorded.
      if (type == 0) patterns.push_back(pattern);
    }
    g_variant_unref(rules);
    g_variant_unref(variant);
    const gchar* name = gtk_file_filter_get_name(filter);
    filters.push_back({{"name", name ? name : ""}, {"patterns", patterns}});
  }
  // Only the list cells are freed; the filters still belong to the chooser.
  g_slist_free(list);
  return filters;
}

json describe_file_chooser(GtkWindow* parent, const DialogRequest& request) {
  // The chooser is built just to be read and is released on return, without being run.
  GObjectPtr<GtkFileChooserNative> chooser = build_file_chooser(parent, request);
  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(chooser.get());
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser.get());
  json shown{{"title", gtk_native_dialog_get_title(dialog) ? gtk_native_dialog_get_title(dialog) : ""},
             {"buttons", {gtk_file_chooser_native_get_accept_label(chooser.get()),
                          gtk_file_chooser_native_get_cancel_label(chooser.get())}},
             {"filters", describe_filters(fc)},
             {"multiple", static_cast<bool>(gtk_file_chooser_get_select_multiple(fc))},
             {"modal", gtk_native_dialog_get_modal(dialog) && parent &&
                           gtk_native_dialog_get_transient_for(dialog) == parent}};
  if (request.kind == DialogRequest::Kind::save) {
    // GTK hands over an allocated string here, so it needs an owner; the name applies to save
    // dialogs only.
    GCharPtr name(gtk_file_chooser_get_current_name(fc));
    shown["name"] = name ? name.get() : "";
    shown["confirmsOverwrite"] = static_cast<bool>(gtk_file_chooser_get_do_overwrite_confirmation(fc));
  }
  return shown;
}

json describe_message_box(GtkWindow* parent, const DialogRequest& request) {
  // The extra reference keeps the box valid for the calls below even if handling the close event
  // destroys it.
  GtkWidget* box = GTK_WIDGET(g_object_ref(build_message_box(parent, request)));
  bool dismissed = false;
  // The callback only notes that an answer came. It may refer to the local flag because the close
  // event is handled before this function returns.
  answer_on_response(box, request, [&dismissed](DialogAnswer) { dismissed = true; });
  // Realizing creates the box's GDK window, which the close event below needs, without putting the
  // box on screen.
  gtk_widget_realize(box);
  gchar* text = nullptr;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(box, "text", &text, "message-type", &type, nullptr);
  GCharPtr message(text);
  json buttons = json::array();
  // Buttons carry the response ids 0, 1, 2 and so on, and the first id without a widget ends the
  // list. With two buttons the loop stops at i = 2.
  for (int i = 0;; ++i) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), i);
    if (!button) break;
    buttons.push_back(gtk_button_get_label(GTK_BUTTON(button)));
  }
  const char* level = level_name(type);
  json shown{{"title", gtk_window_get_title(GTK_WINDOW(box)) ? gtk_window_get_title(GTK_WINDOW(box)) : ""},
             {"message", message ? message.get() : ""},
             {"level", level ? json(level) : json(nullptr)},
             {"buttons", buttons},
             {"modal", window_modal(GTK_WINDOW(box), parent)},
             {"closeButton", static_cast<bool>(gtk_window_get_deletable(GTK_WINDOW(box)))}};
  // Escape and the window manager's close arrive as a close request of the box, which GTK
  // handles as here.
  GdkEvent* close = gdk_event_new(GDK_DELETE);
  // Freeing the event also drops its reference to the window, so the event must be given one of
  // its own.
  close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(box)));
  gtk_main_do_event(close);
  gdk_event_free(close);
  shown["dismissable"] = dismissed;
  // A box that ignored the close is still alive and has to be destroyed here.
  if (!dismissed) gtk_widget_destroy(box);
  g_object_unref(box);
  return shown;
}

class ScriptedDialogs final : public DialogPresenter {
 public:
  explicit ScriptedDialogs(std::string path) : path_(std::move(path)) {}

  void show(GtkWindow* parent, DialogRequest request, DialogDone done) override {
    const bool file = request.kind == DialogRequest::Kind::open || request.kind == DialogRequest::Kind::save;
    json shown = file ? describe_file_chooser(parent, request) : describe_message_box(parent, request);
    shown["dialog"] = kind_name(request.kind);
    shown["window"] = request.window;

    // The script is read again for each dialog, so a test can change it while the program runs.
    json script = read_json_file(path_);
    json answer = standing_answer(script, request);
    // This may add a mismatch to the description, so it must come before the description is
    // stored.
    if (answer.is_null()) answer = next_answer(script, request, shown);
    shown_.push_back(shown);
    write_record(script.value("record", ""));

    if (!answer.is_object() && request.kind == DialogRequest::Kind::ask) {
      // A question without an answer stays open: its callback is kept and not called. Dialogs of
      // the other kinds go on below and get an empty or default result.
      unanswered_.push_back(std::move(done));
      return;
    }
    guint delay = answer.is_object() ? answer.value("after_ms", 0u) : 0u;
    // The answer goes through run_later even with a delay of 0, and the result is worked out now,
    // while the script's answer is at hand.
    run_later(delay, [done = std::move(done), result = answer_from(answer, request.kind)] { done(result); });
  }

 private:
  // An answer the script keeps for every dialog of a kind and title, whenever one comes; it
  // takes no place among the answers given in order.
  static json standing_answer(const json& script, const DialogRequest& request) {
    // The first entry whose kind and title both match wins; an entry without a title matches only
    // a dialog whose title is empty.
    for (const json& answer : script.value("whenever", json::array()))
      if (answer.is_object() && answer.value("dialog", "") == kind_name(request.kind) &&
          answer.value("title", "") == request.title)
        return answer;
    return json();
  }

  json next_answer(const json& script, const DialogRequest& request, json& shown) {
    json answers = script.value("answers", json::array());
    json answer = ordered_ < answers.size() ? answers[ordered_] : json();
    // The position advances even on a mismatch or past the end. With answers for "open" and "ask",
    // a save dialog uses up the first and records it as a mismatch, and a question after it still
    // gets the second.
    ++ordered_;
    if (answer.is_object() && answer.value("dialog", "") != kind_name(request.kind)) {
      shown["mismatch"] = answer;
      answer = json();
    }
    return answer;
  }

  static DialogAnswer answer_from(const json& answer, DialogRequest::Kind kind) {
    DialogAnswer result;
    if (!answer.is_object()) return result;
    if (kind == DialogRequest::Kind::ask || kind == DialogRequest::Kind::message) {
      // Without a button in the answer, a message counts as button 0 and a question as -1.
      result.button = answer.value("button", kind == DialogRequest::Kind::message ? 0 : -1);
      return result;
    }
    if (answer.contains("paths") && answer["paths"].is_array())
      for (const json& p : answer["paths"])
        if (p.is_string()) result.paths.push_back(p.get<std::string>());
    // A single path is added after the list, so an answer holding both forms gives all of them.
    if (answer.contains("path") && answer["path"].is_string()) result.paths.push_back(answer["path"].get<std::string>());
    return result;
  }

  void write_record(const std::string& record) const {
    if (record.empty()) return;
    // The whole history is written each time. GLib writes a temporary file and renames it, so a
    // reader does not find a half-written record.
    std::string text = json(shown_).dump(2);
    g_file_set_contents(record.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
  }

  std::string path_;
  std::vector<json> shown_;
  // Index of the next entry in "answers"; standing answers do not move it.
  std::size_t ordered_ = 0;
  // Callbacks of open questions, held so that they are not destroyed while the program waits for
  // them.
  std::vector<DialogDone> unanswered_;
};

}  // namespace

std::unique_ptr<DialogPresenter> scripted_dialogs(std::string script_path) {
  return std::make_unique<ScriptedDialogs>(std::move(script_path));
}

std::unique_ptr<DialogPresenter> scripted_dialogs_from_arguments() {
  // The first matching argument decides, and later ones are not looked at.
  for (const std::string& arg : process_arguments())
    if (arg.starts_with(kDialogScriptArgument)) return scripted_dialogs(arg.substr(kDialogScriptArgument.size()));
  // Null tells the caller that no script was asked for.
  return nullptr;
}

}  // namespace qel
