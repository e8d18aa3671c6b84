#pragma once

namespace qel {

// Assembles the application and runs it; ends the process when the event loop ends.
[[noreturn]] void run();

}  // namespace qel
