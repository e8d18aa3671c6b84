/*
 * Turns the open, save, ask and message commands into native dialogs and sends the user's answer
 * back as the command's reply. The arguments are first checked into a request; a bad one is
 * answered with an error and no dialog appears. Otherwise the reply handle moves into the dialog's
 * callback, which sends the result. Open and save share one parser, ask and message the other.
 */
#include "platform/facilities/dialog/dialog_facility.hpp"

#include "platform/core/command_args.hpp"
#include "platform/core/picked_paths.hpp"

namespace qel {
namespace {

using nlohmann::json;
using Kind = DialogRequest::Kind;

Error bad(const CommandCall& call, std::string_view key, std::string_view what) {
  return Error{invalid_args(call.command, key, what)};
}

// A missing key and a null both give an empty string; a value of another type is an error, not
// converted.
Result<std::string> optional_text(const CommandCall& call, const json& from, const char* key) {
  if (!from.contains(key) || from[key].is_null()) return std::string();
  if (!from[key].is_string()) return bad(call, key, "expected a string");
  return from[key].get<std::string>();
}

Result<std::vector<FileFilter>> filters(const CommandCall& call, const json& options) {
  std::vector<FileFilter> out;
  if (!options.contains("filters") || options["filters"].is_null()) return out;
  const json& list = options["filters"];
  if (!list.is_array()) return bad(call, "filters", "expected a list of {name, extensions}");
  for (const json& f : list) {
    // An absent key reads as null here and fails like a wrong type. The check must come before the
    // lookups below, because [] on a const object needs the key to exist.
    if (!f.is_object() || !f.value("name", json()).is_string() || !f.value("extensions", json()).is_array())
      return bad(call, "filters", "expected a list of {name, extensions}");
    FileFilter filter{f["name"].get<std::string>(), {}};
    for (const json& e : f["extensions"]) {
      if (!e.is_string()) return bad(call, "filters", "extensions must be strings");
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

Result<DialogRequest::Level> level(const CommandCall& call) {
  auto kind = optional_value_arg(call, "kind");
  if (!kind) return Error{kind.error()};
  const json& k = kind.value().get();
  // No kind given means a plain box; an unknown word is an error and does not fall back to it.
  if (k.is_null()) return DialogRequest::Level::none;
  if (k == "info") return DialogRequest::Level::info;
  if (k == "warning") return DialogRequest::Level::warning;
  if (k == "error") return DialogRequest::Level::error;
  return bad(call, "kind", "expected \"info\", \"warning\" or \"error\"");
}

Result<DialogRequest> file_dialog(Kind kind, const CommandCall& call, DialogRequest request) {
  auto options = optional_value_arg(call, "options");
  if (!options) return Error{options.error()};
  static const json no_options = json::object();
  // Null options act as an empty object, so the checks below find no keys and the defaults apply.
  const json& o = options.value().get().is_null() ? no_options : options.value().get();
  if (!o.is_object()) return bad(call, "options", "expected an object");
  auto title = optional_text(call, o, "title");
  if (!title) return Error{title.error()};
  auto default_path = optional_text(call, o, "defaultPath");
  if (!default_path) return Error{default_path.error()};
  auto list = filters(call, o);
  if (!list) return Error{list.error()};
  if (o.contains("multiple") && !o["multiple"].is_null() && !o["multiple"].is_boolean())
    return bad(call, "multiple", "expected a boolean");
  // Only true is refused; a page that passes directory: false still gets its dialog.
  if (o.value("directory", json(false)) == true) return Error{"choosing folders is not available in this program"};
  request.title = title.take();
  request.default_path = default_path.take();
  request.filters = list.take();
  // Save checks the type of "multiple" too, but always asks for a single path. A null compares
  // unequal to true and so means one file.
  request.multiple = kind == Kind::open && o.value("multiple", json(false)) == true;
  return request;
}

Result<DialogRequest> message_box(Kind kind, const CommandCall& call, DialogRequest request) {
  auto message = text_arg(call, "message");
  if (!message) return Error{message.error()};
  auto title = optional_text_arg(call, "title");
  if (!title) return Error{title.error()};
  auto lvl = level(call);
  if (!lvl) return Error{lvl.error()};
  request.message = message.take();
  request.title = title.value().value_or("");
  request.level = lvl.value();
  // A message is complete here, so button labels sent with it are not read.
  if (kind == Kind::message) {
    request.buttons = {"OK"};
    return request;
  }
  auto yes = optional_text_arg(call, "yesButtonLabel");
  if (!yes) return Error{yes.error()};
  auto no = optional_text_arg(call, "noButtonLabel");
  if (!no) return Error{no.error()};
  // The order matters: show replies true for button 0, so the agreeing label must come first.
  request.buttons = {yes.value().value_or("Yes"), no.value().value_or("No")};
  // Leaving the question without an answer would count as the second button.
  request.dismissable = false;
  return request;
}

void show(App& app, Kind kind, CommandCall& call) {
  auto request = dialog_request(kind, call);
  if (!request) return call.reply.error(request.error());
  // Read now, because take() below hands the request over to the dialog.
  bool multiple = request.value().multiple;
  // Shared ownership keeps the handle alive as long as the callback and lets the callback be
  // copied.
  auto reply = std::make_shared<ReplyHandle>(std::move(call.reply));
  app.runtime().show_dialog(request.take(), [&app, kind, multiple, reply](DialogAnswer answer) {
    if (kind == Kind::ask) return reply->json(answer.button == 0);
    if (kind == Kind::message) return reply->json(nullptr);
    // Paths are noted before the reply goes out, so they are already recorded when the page learns
    // of them. This covers save as well as open.
    if (PickedPaths* picked = app.state<PickedPaths>())
      for (const std::string& path : answer.paths) picked->add(path);
    if (answer.paths.empty()) return reply->json(nullptr);
    // With "multiple" the reply is a list even for one file: ["/a"], where a single choice gives
    // "/a". Choosing nothing gives null in both cases.
    if (multiple) return reply->json(answer.paths);
    reply->json(answer.paths.front());
  });
}

// Binds the kind, so the four commands share one handler body.
CommandHandler shown(Kind kind) {
  return [kind](App& app, CommandCall& call) { show(app, kind, call); };
}

}  // namespace

Result<DialogRequest> dialog_request(Kind kind, const CommandCall& call) {
  DialogRequest request;
  request.kind = kind;
  auto window = calling_window(call);
  // The calling window is needed for every kind, so a call without one fails before its other
  // arguments are read.
  if (!window) return Error{window.error()};
  request.window = window.take();
  if (kind == Kind::open || kind == Kind::save) return file_dialog(kind, call, std::move(request));
  return message_box(kind, call, std::move(request));
}

Facility dialog_facility() {
  return Facility{"dialog",
                nullptr,
                {{"open", shown(Kind::open)},
                 {"save", shown(Kind::save)},
                 {"ask", shown(Kind::ask)},
                 {"message", shown(Kind::message)}},
                {}};
}

}  // namespace qel
