#pragma once
// Native dialogs: GTK file choosers and message boxes, modal to their window, never
// blocking the main loop, so that several can be open at once.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/dialog_request.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

using DialogDone = std::function<void(DialogAnswer)>;

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  // `parent` is the window the dialog is modal to (null when it is gone).
  virtual void show(GtkWindow* parent, DialogRequest request, DialogDone done) = 0;
};

// Shows the dialogs to the user.
std::unique_ptr<DialogPresenter> native_dialogs();

// The dialog widgets as both presenters build them.
GtkWidget* build_message_box(GtkWindow* parent, const DialogRequest& request);
// Answers once a button of the box is picked, then destroys it. A box that is dismissable
// also answers (button -1) to Escape and the window's close; one that is not stays open.
void answer_on_response(GtkWidget* box, const DialogRequest& request, DialogDone done);
GObjectPtr<GtkFileChooserNative> build_file_chooser(GtkWindow* parent, const DialogRequest& request);

}  // namespace qel::gtk
