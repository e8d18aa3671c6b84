#pragma once
// Writes of the file-system facility held back on the test's word, as a slow disk holds them:
// "test_hold_writes" {path} holds every write onto that path, from the moment it is asked for,
// until "test_release_writes" {}. Test build only.

#include "platform/core/app.hpp"

namespace qel {

// Makes the facility's writes holdable.
void hold_fs_writes(Facility& fs);

// The two commands; false for any other.
bool dispatch_write_hold_command(App& app, CommandCall& call);

}  // namespace qel
