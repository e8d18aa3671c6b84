#include "platform/core/app_origin.hpp"

namespace qel {

std::string origin_of(std::string_view url) {
  size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  size_t end = url.find_first_of("/?#", colon + 3);
  std::string_view authority = url.substr(colon + 3, end == std::string_view::npos ? url.npos : end - colon - 3);
  // An address with a user part before "@" gets no origin, so it never equals the app's.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};
  std::string origin;
  for (char c : url.substr(0, colon)) origin += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  origin += "://";
  for (char c : authority) origin += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return origin;
}

}  // namespace qel
