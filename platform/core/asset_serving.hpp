#pragma once
// How a request path of the app origin is answered from the asset table.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/asset_table.hpp"

namespace qel {

struct ServedAsset {
  std::string path;  // the entry that answered
  std::string bytes;
  std::string content_type;
};

// Percent-decodes a URL path; nullopt when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view path);

// The key itself, then key + ".html", key + "/index.html", then "/index.html".
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path);

// By extension for HTML, scripts, styles, JSON and SVG; by content for the rest.
std::string content_type_for(std::string_view path, std::string_view bytes);

}  // namespace qel
