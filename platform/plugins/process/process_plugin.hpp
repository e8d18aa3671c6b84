#pragma once
// The process facility: "restart" starts the program anew with the same arguments and ends
// this process once its windows are gone.

#include "platform/core/app.hpp"

namespace qel {

Plugin process_plugin();

}  // namespace qel
