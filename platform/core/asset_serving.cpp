/*
 * Answers a request path with an entry of the asset table and a content type. serve_asset decodes
 * the path, tries a fixed series of keys and types the first entry that can be read, by its
 * extension first and its leading bytes second.
 */
#include "platform/core/asset_serving.hpp"

#include <array>
#include <utility>

namespace qel {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string_view extension_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> by_extension{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".mjs", "text/javascript"},
  }};
  // Compared with case, so "LOGO.SVG" falls through to the sniffing of its bytes.
  for (auto [ext, type] : by_extension)
    if (ends_with(path, ext)) return type;
  return {};
}

std::string_view sniffed_type(std::string_view bytes) {
  // The TrueType magic needs its explicit length: as a plain literal it would end at its first
  // zero byte, and the empty prefix left would match every file.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> by_magic{{
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"wOF2", "font/woff2"},
      {"wOFF", "font/woff"},
      {std::string_view("\x00\x01\x00\x00", 4), "font/ttf"},
      {"OTTO", "font/otf"},
      {"GIF8", "image/gif"},
      {"\xff\xd8\xff", "image/jpeg"},
  }};
  for (auto [magic, type] : by_magic)
    if (bytes.substr(0, magic.size()) == magic) return type;
  // Embedded OpenType carries "LP" at offset 34.
  if (bytes.size() > 36 && bytes.substr(34, 2) == "LP") return "application/vnd.ms-fontobject";
  return {};
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    // Both digits must be there: "%41" decodes to "A", while "a%4" is refused.
    if (i + 2 >= path.size()) return std::nullopt;
    int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path) {
  // A path with a malformed escape is looked up as it was sent.
  std::string key = percent_decode(request_path).value_or(std::string(request_path));
  if (key.empty() || key == "/") key = "/index.html";
  // "/about" tries "/about", "/about.html", "/about/index.html" and then "/index.html", so an
  // unknown path still gets the start page. An entry that fails to decompress is passed over like
  // a missing one.
  for (std::string candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto bytes = table.get(candidate)) {
      // Typed by the entry that answered, not by the request, so "/about" served from
      // "/about.html" is text/html. This must come before candidate and bytes are moved from.
      std::string type = content_type_for(candidate, *bytes);
      return ServedAsset{std::move(candidate), std::move(*bytes), std::move(type)};
    }
  }
  return std::nullopt;
}

std::string content_type_for(std::string_view path, std::string_view bytes) {
  if (auto type = extension_type(path); !type.empty()) return std::string(type);
  if (auto type = sniffed_type(bytes); !type.empty()) return std::string(type);
  return "application/octet-stream";
}

}  // namespace qel
