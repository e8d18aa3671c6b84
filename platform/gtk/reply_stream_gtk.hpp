#pragma once
// The stream a reply's bytes reach the web view through.

#include <gio/gio.h>

#include "platform/core/reply_pacing.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

// Hands the bytes out as `pacing` says (platform/core/reply_pacing.hpp).
GObjectPtr<GInputStream> reply_stream_new(GBytes* bytes, ReplyPacing pacing = {});

// The same for bytes that nothing but the stream reads: the pages it has handed out go back to
// the system as the reads go, so that a large reply is not held twice, here and in the
// engine's messages on their way to the page.
GObjectPtr<GInputStream> reply_stream_giving_back(GBytes* bytes, ReplyPacing pacing = {});

}  // namespace qel::gtk
