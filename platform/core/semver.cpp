/*
 * Reads version text into its parts and orders two versions. Parsing cuts off the build, then the
 * pre-release, and needs exactly three numbers in what remains; a breach gives nullopt, not a
 * partial version. Both comparisons walk dot-separated identifiers through the same helpers.
 */
#include "platform/core/semver.hpp"

#include <cctype>
#include <charconv>
#include <vector>

namespace qel {
namespace {

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::uint64_t> numeric_part(std::string_view s) {
  // "0" passes, "01" does not.
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A number beyond 64 bits fails here, as 18446744073709551616 does, instead of wrapping round.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end so that the last part is pushed too: "1.2." gives "1", "2" and "",
  // and an empty text gives one empty part. The parts are views into `s` and must not outlive it.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// With `numeric_rule`, as for pre-releases, "01" is refused; build metadata may have it. An empty
// text fails as one empty identifier, so "1.0.0-" is no version.
bool valid_identifiers(std::string_view s, bool numeric_rule) {
  for (auto id : split(s, '.')) {
    if (id.empty()) return false;
    for (char c : id)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (numeric_rule && is_digits(id) && id.size() > 1 && id[0] == '0') return false;
  }
  return true;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  bool an = is_digits(a), bn = is_digits(b);
  if (an && bn) {
    // Pre-release numbers have no leading zeros, so the longer one is larger: "10" comes after
    // "9". Nothing is converted, so their length has no limit.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a <=> b;
  }
  // A number sorts below a word: 1.0.0-1 comes before 1.0.0-alpha.
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  return a <=> b;
}

}  // namespace

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) s += "-" + pre;
  if (!build.empty()) s += "+" + build;
  return s;
}

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  // The build goes first because it may hold a '-' of its own: in "1.0.0+a-b" that dash must not
  // start a pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(v.build, false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  // The first dash splits, so later ones stay in the identifiers: "1.0.0-x-y" has the pre-release
  // "x-y".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    if (!valid_identifiers(v.pre, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  auto parts = split(text, '.');
  if (parts.size() != 3) return std::nullopt;
  auto major = numeric_part(parts[0]), minor = numeric_part(parts[1]), patch = numeric_part(parts[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

namespace {

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  auto ap = split(a, '.'), bp = split(b, '.');
  for (size_t i = 0; i < ap.size() && i < bp.size(); ++i)
    if (auto c = compare_identifier(ap[i], bp[i]); c != 0) return c;
  // When the shared identifiers are equal, the shorter list is lower: alpha comes before alpha.1.
  return ap.size() <=> bp.size();
}

}  // namespace

std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // An empty `pre` means a release and must be settled here, since splitting it would give one
  // empty identifier that sorts lowest, not highest.
  if (a.pre.empty() || b.pre.empty()) {
    if (a.pre.empty() && b.pre.empty()) return std::strong_ordering::equal;
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  return compare_identifiers(a.pre, b.pre);
}

std::strong_ordering compare_with_build(const SemVer& a, const SemVer& b) {
  if (auto c = compare(a, b); c != 0) return c;
  // False orders before true, so the side without metadata is lower, and two without are equal.
  if (a.build.empty() || b.build.empty()) return !a.build.empty() <=> !b.build.empty();
  return compare_identifiers(a.build, b.build);
}

}  // namespace qel
