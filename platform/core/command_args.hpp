#pragma once
// Reading a call's named arguments with their types, and the platform's error texts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/command.hpp"
#include "platform/core/result.hpp"

namespace qel {

std::string command_not_found(std::string_view command);
std::string invalid_args(std::string_view command, std::string_view key, std::string_view what);
std::string state_not_managed(std::string_view command);

// The label of the calling window, or the error that it cannot be taken.
Result<std::string> calling_window(const CommandCall& call);

// A required JSON string.
Result<std::string> text_arg(const CommandCall& call, std::string_view key);
// A JSON string, or null; an absent key counts as null.
Result<std::optional<std::string>> optional_text_arg(const CommandCall& call, std::string_view key);
// Any JSON number, integer or fraction.
Result<double> number_arg(const CommandCall& call, std::string_view key);
// Any JSON value nested at most kMaxArgumentDepth levels, required (null counts as present).
// The value stays in the call: the reference lives as long as the call's body.
using ArgRef = std::reference_wrapper<const nlohmann::json>;
Result<ArgRef> value_arg(const CommandCall& call, std::string_view key);
// As value_arg; an absent key gives null.
Result<ArgRef> optional_value_arg(const CommandCall& call, std::string_view key);

}  // namespace qel
