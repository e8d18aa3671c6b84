#pragma once
// Glob patterns of the access control: window labels, file paths and addresses.

#include <string>
#include <string_view>

namespace qel {

// "*" stands for any run of characters; everything else matches itself.
bool glob_match(std::string_view pattern, std::string_view text);

// File-path globs: "*" is any run within one path component, "**" any run across
// components; a backslash makes the next character literal.
bool path_glob_match(std::string_view pattern, std::string_view path);

// The text with every glob character escaped, so that it matches only itself.
std::string glob_escape(std::string_view literal);

}  // namespace qel
