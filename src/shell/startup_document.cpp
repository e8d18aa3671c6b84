/*
 * Turns "file" addresses into paths and picks the first one that has a document's ending. An
 * address is split into scheme, host and path; the path is cut into segments, dot segments are
 * resolved, and only then is each segment percent-decoded. The rules chosen by the caller decide
 * how host and segments are joined. An address that does not convert is skipped, so it does not
 * hide a later one.
 */
#include "src/shell/startup_document.hpp"

#include <cctype>

#include "platform/core/process_arguments.hpp"

namespace qel {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative char values other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_scheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text: "%20" becomes 2 * 16 + 0 = 32, a space, while "%2" at
    // the end or "%zz" is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The path's segments with "." and ".." resolved, still percent-encoded.
std::vector<std::string_view> path_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  for (;;) {
    size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    if (segment == "..") {
      // A ".." with nothing left to remove is dropped, so the path cannot climb above its root.
      if (!segments.empty()) segments.pop_back();
      // A final dot segment leaves an empty one, which keeps the closing slash: "/a/b/.." gives
      // "a" and "", joined as "/a/".
      if (slash == std::string_view::npos) segments.emplace_back();
    } else if (segment == ".") {
      if (slash == std::string_view::npos) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

bool is_drive(std::string_view segment) {
  return segment.size() == 2 && std::isalpha(static_cast<unsigned char>(segment[0])) &&
         (segment[1] == ':' || segment[1] == '|');
}

bool is_utf8(std::string_view bytes) { return valid_utf8(bytes) == bytes; }

std::optional<std::string> windows_path(std::string_view host, const std::vector<std::string_view>& segments) {
  std::string path;
  size_t first = 0;
  if (host.empty()) {
    // Without a host the first segment must be a drive, so "/tmp/x" has no Windows path. "/C|/x"
    // is accepted and gives "C:\x".
    if (segments.empty() || !is_drive(segments[0])) return std::nullopt;
    path = std::string(1, segments[0][0]) + ":";
    first = 1;
  } else {
    path = "\\\\" + std::string(host);
  }
  for (size_t i = first; i < segments.size(); ++i) {
    // Decoding after the split keeps an encoded slash from starting a new segment.
    std::string segment = percent_decode(segments[i]);
    if (!is_utf8(segment)) return std::nullopt;
    path += "\\" + segment;
  }
  // A drive alone needs the backslash to mean its root: "C:" would name the drive's current
  // directory.
  if (first == 1 && segments.size() == 1) path += "\\";
  return path;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<std::string> file_address_to_path(std::string_view address, FilePathRules rules) {
  size_t colon = address.find(':');
  if (colon == std::string_view::npos || !is_scheme(address.substr(0, colon))) return std::nullopt;
  if (lower(address.substr(0, colon)) != "file") return std::nullopt;
  std::string_view rest = address.substr(colon + 1);
  // Query and fragment are cut off first, so a slash inside them cannot be taken for part of the
  // path.
  rest = rest.substr(0, rest.find_first_of("?#"));

  std::string host;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    host = lower(rest.substr(0, slash));
    // A host with no path after it gets the root path.
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  if (host == "localhost") host.clear();
  std::vector<std::string_view> segments = path_segments(rest);

  if (rules == FilePathRules::windows) return windows_path(host, segments);
  if (!host.empty()) return std::nullopt;
  std::string path;
  for (std::string_view segment : segments) path += "/" + percent_decode(segment);
  return path;
}

std::optional<std::string> startup_document(const std::vector<std::string>& addresses, FilePathRules rules) {
  for (const std::string& address : addresses) {
    auto path = file_address_to_path(address, rules);
    if (!path) continue;
    std::string text = valid_utf8(*path);
    // The comparison is case-sensitive: "x.qel" matches and "x.QEL" does not.
    if (ends_with(text, ".qel") || ends_with(text, ".bpmn")) return text;
  }
  return std::nullopt;
}

}  // namespace qel
