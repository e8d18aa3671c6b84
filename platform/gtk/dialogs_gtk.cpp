/*
 * Shows message boxes and file choosers without waiting for them, and hands the result to a
 * callback. NativeDialogs picks the sort of dialog by the request's kind; the builders below make
 * the widget, and a response handler turns GTK's response into a DialogAnswer. A message box
 * answers with a button index and no paths, a file chooser with paths and button -1. Each dialog
 * has to stay alive after show returns, until its handler has run.
 */
#include "platform/gtk/dialogs_gtk.hpp"

#include "platform/core/dialog_start.hpp"
#include "platform/gtk/signal_closure_gtk.hpp"

namespace qel::gtk {
namespace {

GtkMessageType message_type(DialogRequest::Level level) {
  switch (level) {
    case DialogRequest::Level::info: return GTK_MESSAGE_INFO;
    case DialogRequest::Level::warning: return GTK_MESSAGE_WARNING;
    case DialogRequest::Level::error: return GTK_MESSAGE_ERROR;
    // A level of none leaves the switch and gets the type for which GTK shows no icon.
    case DialogRequest::Level::none: break;
  }
  return GTK_MESSAGE_OTHER;
}

// The filter comes back with a floating reference, which the chooser it is added to takes over.
GtkFileFilter* file_filter(const FileFilter& filter) {
  GtkFileFilter* f = gtk_file_filter_new();
  gtk_file_filter_set_name(f, filter.name.c_str());
  for (const std::string& ext : filter.extensions)
    gtk_file_filter_add_pattern(f, ext == "*" ? "*" : ("*." + ext).c_str());
  return f;
}

void apply_default_path(GtkFileChooser* chooser, const DialogRequest& request) {
  auto is_folder = [](const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) != FALSE; };
  // The core works out the starting point and is lent the file system test it needs. An empty
  // field in the result leaves that setting of the chooser untouched.
  const DialogStart start = dialog_start(request, user_folders(), is_folder);
  if (!start.folder.empty()) gtk_file_chooser_set_current_folder(chooser, start.folder.c_str());
  if (!start.name.empty()) gtk_file_chooser_set_current_name(chooser, start.name.c_str());
  if (!start.file.empty()) gtk_file_chooser_set_filename(chooser, start.file.c_str());
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  // The caller owns both the list and its strings: each string is freed once copied, the links
  // after the loop.
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* n = names; n; n = n->next) {
    paths.emplace_back(static_cast<char*>(n->data));
    g_free(n->data);
  }
  g_slist_free(names);
  return paths;
}

class NativeDialogs final : public DialogPresenter {
 public:
  void show(GtkWindow* parent, DialogRequest request, DialogDone done) override {
    // The kinds other than open and save are shown as message boxes.
    if (request.kind == DialogRequest::Kind::open || request.kind == DialogRequest::Kind::save)
      return show_file_chooser(parent, request, std::move(done));
    show_message_box(parent, request, std::move(done));
  }

 private:
  static void show_message_box(GtkWindow* parent, const DialogRequest& request, DialogDone done) {
    GtkWidget* box = build_message_box(parent, request);
    answer_on_response(box, request, std::move(done));
    gtk_widget_show_all(box);
  }

  static void show_file_chooser(GtkWindow* parent, const DialogRequest& request, DialogDone done) {
    GObjectPtr<GtkFileChooserNative> chooser = build_file_chooser(parent, request);
    // The owner is moved into `keep` next, so the plain pointer is taken first for connecting and
    // showing.
    GtkFileChooserNative* raw = chooser.get();
    // The chooser keeps itself alive until it has answered.
    auto keep = std::make_shared<GObjectPtr<GtkFileChooserNative>>(std::move(chooser));
    connect_closure(raw, "response", [done = std::move(done), keep](GtkNativeDialog* dialog, int response) mutable {
      std::vector<std::string> paths;
      // Cancelling or closing leaves the paths empty, and that is how the callback can tell it
      // from a choice.
      if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
      done(DialogAnswer{std::move(paths), -1});
      // The chooser holds this closure and the closure holds the chooser. Dropping the reference
      // breaks that cycle, without which neither would be freed; it comes last because the dialog
      // is still read above.
      keep->reset();
    });
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(raw));
  }
};

}  // namespace

GtkWidget* build_message_box(GtkWindow* parent, const DialogRequest& request) {
  // The message is passed as an argument to "%s", so a percent sign in it is shown and not taken
  // as a format.
  GtkWidget* box = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          message_type(request.level), GTK_BUTTONS_NONE, "%s",
                                          request.message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), request.title.c_str());
  // The response id of a button is its index in the request, which answer_on_response relies on to
  // tell buttons from GTK's own negative responses.
  for (size_t i = 0; i < request.buttons.size(); ++i)
    gtk_dialog_add_button(GTK_DIALOG(box), request.buttons[i].c_str(), static_cast<int>(i));
  if (!request.buttons.empty()) gtk_dialog_set_default_response(GTK_DIALOG(box), 0);
  if (!request.dismissable) gtk_window_set_deletable(GTK_WINDOW(box), FALSE);
  return box;
}

void answer_on_response(GtkWidget* box, const DialogRequest& request, DialogDone done) {
  // Copied out of the request, which need not live until the user responds.
  const int buttons = static_cast<int>(request.buttons.size());
  const bool dismissable = request.dismissable;
  // Escape and the window manager's close reach the box as a close request, which GTK
  // answers with a response that is no button's and then destroys the box, unless a
  // handler keeps it.
  if (!dismissable) connect_closure(box, "delete-event", [](GtkWidget*, GdkEvent*) -> gboolean { return TRUE; });
  connect_closure(box, "response", [done = std::move(done), buttons, dismissable](GtkDialog* dialog, int response) {
    // With two buttons, responses 0 and 1 are picks; GTK's -4 for a close request is not, and is
    // answered as -1 if the box is dismissable.
    const bool picked = response >= 0 && response < buttons;
    // The handler stays connected, so a later pick still answers.
    if (!picked && !dismissable) return;
    done(DialogAnswer{{}, picked ? response : -1});
    gtk_widget_destroy(GTK_WIDGET(dialog));
  });
}

GObjectPtr<GtkFileChooserNative> build_file_chooser(GtkWindow* parent, const DialogRequest& request) {
  const bool save = request.kind == DialogRequest::Kind::save;
  auto chooser = adopt(gtk_file_chooser_native_new(request.title.c_str(), parent,
                                                   save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                                   save ? "_Save" : "_Open", "_Cancel"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser.get());
  gtk_file_chooser_set_select_multiple(fc, request.multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  for (const FileFilter& filter : request.filters) gtk_file_chooser_add_filter(fc, file_filter(filter));
  apply_default_path(fc, request);
  return chooser;
}

std::unique_ptr<DialogPresenter> native_dialogs() { return std::make_unique<NativeDialogs>(); }

}  // namespace qel::gtk
