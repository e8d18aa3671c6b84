#pragma once
// Semantic versions (major.minor.patch[-pre][+build]) and their precedence order.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // dot-separated identifiers after '-', empty for a release
  std::string build;  // metadata after '+', ignored by the order

  std::string to_string() const;
};

std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: build metadata is ignored; a pre-release sorts before its release.
std::strong_ordering compare(const SemVer& a, const SemVer& b);
inline bool operator<(const SemVer& a, const SemVer& b) { return compare(a, b) < 0; }
inline bool operator>(const SemVer& a, const SemVer& b) { return compare(a, b) > 0; }

// Precedence, then build metadata as the final tie-break (no metadata orders lowest,
// identifiers compare like pre-release ones). Decides whether a release is newer.
std::strong_ordering compare_with_build(const SemVer& a, const SemVer& b);

}  // namespace qel
