/*
 * Lays a user's comma-separated settings over the default policy. parse_rendering_policy cuts the
 * text into key=value items, apply sets one field for each through named or memory_limit, and
 * choose_rendering_policy turns a failure into the defaults plus a warning.
 */
#include "platform/core/rendering_policy.hpp"

#include <array>
#include <charconv>
#include <utility>

namespace qel {
namespace {

// The size must equal the number of names: a shorter list would leave an entry with an empty name,
// which an empty value would match.
template <typename T>
using Names = std::array<std::pair<std::string_view, T>, 3>;

constexpr Names<Acceleration> kAccelerations{{
    {"never", Acceleration::never}, {"always", Acceleration::always}, {"on-demand", Acceleration::on_demand}}};
constexpr Names<CacheModel> kCacheModels{{{"document-viewer", CacheModel::document_viewer},
                                          {"web-browser", CacheModel::web_browser},
                                          {"document-browser", CacheModel::document_browser}}};

template <typename T>
Result<T> named(const Names<T>& names, std::string_view key, std::string_view value) {
  for (const auto& [name, meant] : names)
    if (name == value) return meant;
  std::string known;
  // Lists the accepted names for the error text, such as "never, always, on-demand".
  for (const auto& [name, meant] : names) known += (known.empty() ? "" : ", ") + std::string(name);
  return Error{"\"" + std::string(value) + "\" is no value of " + std::string(key) + " (" + known + ")"};
}

Result<std::optional<MemoryPressure>> memory_limit(std::string_view value) {
  // A success holding an empty optional, which is distinct from an error: it sets the policy back
  // to the engine's own limits.
  if (value == "engine") return std::optional<MemoryPressure>{};
  unsigned mib = 0;
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), mib);
  // The whole value must be a number above zero: "512MB" stops short of the end, and a number too
  // large for unsigned sets failure.
  if (failure != std::errc{} || end != value.data() + value.size() || mib == 0)
    return Error{"\"" + std::string(value) + "\" is no value of memory-limit (engine, or a number of MiB)"};
  // The fractions keep their defaults, so 512 starts freeing at about 169 MiB and strictly at 256.
  return std::optional<MemoryPressure>{MemoryPressure{.limit_mib = mib}};
}

Status apply(RenderingPolicy& policy, std::string_view key, std::string_view value) {
  if (key == "acceleration") {
    auto chosen = named(kAccelerations, key, value);
    if (!chosen) return Error{chosen.error()};
    policy.acceleration = chosen.value();
  } else if (key == "cache") {
    auto chosen = named(kCacheModels, key, value);
    if (!chosen) return Error{chosen.error()};
    policy.cache = chosen.value();
  } else if (key == "memory-limit") {
    auto chosen = memory_limit(value);
    if (!chosen) return Error{chosen.error()};
    policy.memory_pressure = chosen.value();
  } else {
    return Error{"\"" + std::string(key) + "\" is no key (acceleration, cache, memory-limit)"};
  }
  return ok_status();
}

}  // namespace

RenderingPolicy default_rendering_policy() { return RenderingPolicy{}; }

Result<RenderingPolicy> parse_rendering_policy(std::string_view text) {
  RenderingPolicy policy = default_rendering_policy();
  while (!text.empty()) {
    const size_t comma = text.find(',');
    // Without a comma the count is npos, which takes all that is left.
    const std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    // Empty items are passed over, so an empty text or a trailing comma is no error.
    if (item.empty()) continue;
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) return Error{"\"" + std::string(item) + "\" is not key=value"};
    // Items apply in order, so the last of a repeated key holds. An error drops the local policy
    // with what was already set.
    if (Status applied = apply(policy, item.substr(0, equals), item.substr(equals + 1)); !applied)
      return Error{applied.error()};
  }
  return policy;
}

ChosenRendering choose_rendering_policy(const char* variable_value) {
  if (!variable_value) return {default_rendering_policy(), std::nullopt};
  auto parsed = parse_rendering_policy(variable_value);
  if (parsed) return {parsed.take(), std::nullopt};
  // One bad item discards the good ones too: "cache=web-browser,x=1" leaves the cache at its
  // default.
  return {default_rendering_policy(),
          std::string(kRenderingVariable) + ": " + parsed.error() + "; the program's own rendering settings hold"};
}

}  // namespace qel
