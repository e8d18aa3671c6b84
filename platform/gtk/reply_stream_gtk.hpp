#pragma once
// The stream a reply's bytes reach the web view through.

#include <gio/gio.h>

#include "platform/core/reply_pacing.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

// Hands the bytes out as `pacing` says (platform/core/reply_pacing.hpp).
GObjectPtr<GInputStream> reply_stream_new(GBytes* bytes, ReplyPacing pacing = {});

}  // namespace qel::gtk
