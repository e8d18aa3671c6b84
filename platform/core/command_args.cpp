/*
 * Looks up named arguments in a decoded call body and checks their types, returning either the
 * value or an error text for the page. Each reader starts with find_arg, which separates a body
 * without named arguments from a key that is merely absent; the reader then decides whether
 * absence or null is acceptable. Text and numbers are copied out, while JSON values are returned
 * by reference after a depth check.
 */
#include "platform/core/command_args.hpp"

#include "platform/core/json_depth.hpp"

namespace qel {
namespace {

using nlohmann::json;

std::string_view type_name(const json& value) {
  if (value.is_string()) return "a string";
  if (value.is_number()) return "a number";
  if (value.is_boolean()) return "a boolean";
  if (value.is_null()) return "null";
  if (value.is_array()) return "an array";
  return "an object";
}

// The argument's value; nullptr when the key is absent. A raw body or a body that is not
// an object has no named arguments at all.
Result<const json*> find_arg(const CommandCall& call, std::string_view key) {
  if (call.body.is_raw)
    return Error{invalid_args(call.command, key, "a raw byte body was sent where JSON arguments were needed")};
  if (!call.body.json.is_object())
    return Error{invalid_args(call.command, key, "the arguments are not a JSON object")};
  auto it = call.body.json.find(key);
  // The pointer leads into the call's own body, so it is valid only while that body is unchanged.
  // A JSON null gives a non-null pointer and so differs from an absent key.
  return it == call.body.json.end() ? nullptr : &*it;
}

std::string missing(const CommandCall& call, std::string_view key) {
  return invalid_args(call.command, key, "command " + call.command + " missing required key " + std::string(key));
}

// For a number where text was needed: "expected a string, found a number".
std::string found(std::string_view expected, const json& value) {
  return "expected " + std::string(expected) + ", found " + std::string(type_name(value));
}

// The result refers to `value` without copying it, so callers must pass something that outlives
// their own return.
Result<ArgRef> shallow(const CommandCall& call, std::string_view key, const json& value) {
  if (nests_deeper_than(value, kMaxArgumentDepth))
    return Error{invalid_args(call.command, key,
                              "the value nests deeper than " + std::to_string(kMaxArgumentDepth) +
                                  " levels, the most an argument takes")};
  return ArgRef(value);
}

}  // namespace

std::string command_not_found(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

std::string invalid_args(std::string_view command, std::string_view key, std::string_view what) {
  // For key "path" of command "open" the text begins "invalid args `path` for command `open`: ".
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " +
         std::string(what);
}

std::string state_not_managed(std::string_view command) {
  return "state not managed for field `state` on command `" + std::string(command) + "`";
}

Result<std::string> calling_window(const CommandCall& call) {
  if (call.window.empty()) return Error{"the calling window of command `" + call.command + "` is unknown"};
  return call.window;
}

Result<std::string> text_arg(const CommandCall& call, std::string_view key) {
  auto arg = find_arg(call, key);
  if (!arg) return Error{arg.error()};
  const json* value = arg.value();
  if (!value) return Error{missing(call, key)};
  // An explicit null ends up here as "found null", not as a missing key.
  if (!value->is_string()) return Error{invalid_args(call.command, key, found("a string", *value))};
  return value->get<std::string>();
}

Result<std::optional<std::string>> optional_text_arg(const CommandCall& call, std::string_view key) {
  auto arg = find_arg(call, key);
  if (!arg) return Error{arg.error()};
  const json* value = arg.value();
  // Null is tested before the type, since the string check below would reject it.
  if (!value || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return Error{invalid_args(call.command, key, found("a string or null", *value))};
  return std::optional<std::string>{value->get<std::string>()};
}

Result<double> number_arg(const CommandCall& call, std::string_view key) {
  auto arg = find_arg(call, key);
  if (!arg) return Error{arg.error()};
  const json* value = arg.value();
  if (!value) return Error{missing(call, key)};
  if (!value->is_number()) return Error{invalid_args(call.command, key, found("a number", *value))};
  // Integers beyond 2^53 may be rounded, as a double cannot hold them all exactly.
  return value->get<double>();
}

Result<ArgRef> value_arg(const CommandCall& call, std::string_view key) {
  auto arg = find_arg(call, key);
  if (!arg) return Error{arg.error()};
  // Tests the pointer, not the JSON value, so null passes.
  if (!arg.value()) return Error{missing(call, key)};
  return shallow(call, key, *arg.value());
}

Result<ArgRef> optional_value_arg(const CommandCall& call, std::string_view key) {
  // Static because the returned reference may point to it after this function ends; a default json
  // is null.
  static const json absent;
  auto arg = find_arg(call, key);
  if (!arg) return Error{arg.error()};
  return shallow(call, key, arg.value() ? *arg.value() : absent);
}

}  // namespace qel
