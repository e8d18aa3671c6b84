#pragma once
// How the web views draw and what the engine keeps for them: the program's own choice, which
// a user replaces part by part with the environment variable QEL_RENDERING, for example
// "acceleration=always" on a desktop whose GPU composites faster than the CPU draws.
//
//   QEL_RENDERING=acceleration=never|always|on-demand,cache=document-viewer|web-browser|document-browser,
//                 memory-limit=engine|<MiB>
//
// Each key is optional and keeps the program's choice when left out.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.hpp"

namespace qel {

inline constexpr std::string_view kRenderingVariable = "QEL_RENDERING";

// Whether the engine composites the page's layers on the GPU (software GL where there is none).
enum class Acceleration { on_demand, always, never };
// How much the engine caches of pages and resources it has loaded.
enum class CacheModel { document_viewer, web_browser, document_browser };

// What a web process's memory may grow to before the engine frees its caches; the fractions of
// the limit at which it starts to free some (conservative) and all it can (strict).
struct MemoryPressure {
  unsigned limit_mib = 0;
  double conservative = 0.33;
  double strict = 0.5;
  double poll_seconds = 30;

  bool operator==(const MemoryPressure&) const = default;
};

struct RenderingPolicy {
  Acceleration acceleration = Acceleration::never;
  CacheModel cache = CacheModel::document_viewer;
  std::optional<MemoryPressure> memory_pressure;  // none: the engine's own limits

  bool operator==(const RenderingPolicy&) const = default;
};

// The program's choice, measured on the benchmarks (README, "Rendering").
RenderingPolicy default_rendering_policy();

// The keys of `text` over the program's choice; an unknown key or value is an error that
// names it.
Result<RenderingPolicy> parse_rendering_policy(std::string_view text);

// The policy for the variable's value (null when unset); with a warning for the user when
// the value could not be read, in which case the program's choice holds.
struct ChosenRendering {
  RenderingPolicy policy;
  std::optional<std::string> warning;
};
ChosenRendering choose_rendering_policy(const char* variable_value);

}  // namespace qel
