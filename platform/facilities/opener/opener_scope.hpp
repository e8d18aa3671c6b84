#pragma once
// The opener's scope: which addresses may be handed to the system's default handler.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/access_control.hpp"

namespace qel {

class OpenerScope {
 public:
  explicit OpenerScope(const Scope& scope);
  bool allows(std::string_view url) const;

 private:
  std::vector<std::string> allow_;
  std::vector<std::string> deny_;
};

}  // namespace qel
