#pragma once
// How deeply JSON nests, and the most a command call may nest. Copying, comparing or
// writing out a JSON value goes one stack frame per level, so a value nested without bound
// could end the process; a call nested deeper than these limits is refused before anything
// copies it. Real arguments nest a few levels.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace qel {

// Levels counted as arrays and objects: a number or a text has none, [] and {} one,
// [[1]] and {"a": {}} two.
inline constexpr std::size_t kMaxBodyDepth = 512;
inline constexpr std::size_t kMaxArgumentDepth = 64;

// Whether JSON text nests deeper than `limit`, read without parsing it (brackets inside
// strings do not count). Exact for valid JSON; text that is not JSON may count either way.
bool text_nests_deeper_than(std::string_view text, std::size_t limit);

// Whether the value nests deeper than `limit`; it looks no further down than that.
bool nests_deeper_than(const nlohmann::json& value, std::size_t limit);

}  // namespace qel
