#pragma once
// The start-up document: the first "file" address among the deep-link facility's start
// addresses whose path ends in ".qel" or ".bpmn".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// How a "file" address becomes a path: POSIX (local host only) or Windows (drive letters,
// UNC paths for other hosts).
enum class FilePathRules { posix, windows };

#ifdef _WIN32
inline constexpr FilePathRules kNativeFilePathRules = FilePathRules::windows;
#else
inline constexpr FilePathRules kNativeFilePathRules = FilePathRules::posix;
#endif

// The path of a "file" address: raw bytes under POSIX rules, UTF-8 text under Windows rules.
// None when the address is not a "file" address or does not convert.
std::optional<std::string> file_address_to_path(std::string_view address, FilePathRules rules);

std::optional<std::string> startup_document(const std::vector<std::string>& addresses,
                                            FilePathRules rules = kNativeFilePathRules);

}  // namespace qel
