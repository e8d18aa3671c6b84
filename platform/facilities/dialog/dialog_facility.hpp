#pragma once
// The dialog facility: native open and save dialogs and message boxes, modal to the
// calling window. Every path picked in an open or save dialog joins the PickedPaths record,
// which the file-system scope allows.

#include "platform/core/app.hpp"
#include "platform/core/dialog_request.hpp"

namespace qel {

// "open" {options: {title, multiple, filters, defaultPath}} → a path, a list of paths
// (multiple) or null; "save" {options: {title, defaultPath, filters}} → a path or null;
// "ask" {message, title, kind, yesButtonLabel, noButtonLabel} → true for the first button;
// "message" {message, title, kind} → null once dismissed.
Facility dialog_facility();

// The request a call describes, or the invalid-arguments error.
Result<DialogRequest> dialog_request(DialogRequest::Kind kind, const CommandCall& call);

}  // namespace qel
