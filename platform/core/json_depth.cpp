/*
 * Checks nesting twice over: on raw text with a counter, and on a parsed value by recursion that
 * the limit itself bounds.
 */
#include "platform/core/json_depth.hpp"

namespace qel {

bool text_nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

bool nests_deeper_than(const nlohmann::json& value, std::size_t limit) {
  if (!value.is_structured()) return false;
  // Even an empty array is one level: [[1]] with limit 1 asks [1] with limit 0.
  if (limit == 0) return true;
  for (const nlohmann::json& inner : value)
    if (nests_deeper_than(inner, limit - 1)) return true;
  return false;
}

}  // namespace qel
