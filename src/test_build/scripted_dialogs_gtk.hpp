#pragma once
// Dialogs of the test build: each dialog is built as for the user, what it shows is
// recorded, and it is answered from a script that the test writes instead of being shown.

#include <memory>
#include <string>

#include "platform/gtk/dialogs_gtk.hpp"

namespace qel {

// The script is a JSON file read afresh for every dialog:
//   {"record": "/path/shown.json",
//    "answers": [{"dialog": "open", "path": "/x.qel"}, {"dialog": "save", "path": null},
//                {"dialog": "ask", "button": 0, "after_ms": 200}, {"dialog": "message"}]}
// The n-th dialog takes the n-th answer ("paths" for several files). The record file gets
// the list of every dialog shown so far: its kind, window, title, message, buttons, level,
// filters, default name, and whether it is modal and can be dismissed. Without an answer
// a file dialog counts as cancelled, a message as dismissed, and a question stays open.
std::unique_ptr<gtk::DialogPresenter> scripted_dialogs(std::string script_path);

// The scripted dialogs of the argument --dialog-script=PATH; none without it.
std::unique_ptr<gtk::DialogPresenter> scripted_dialogs_from_arguments();

}  // namespace qel
