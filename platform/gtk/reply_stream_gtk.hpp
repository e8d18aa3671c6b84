#pragma once
// The stream a reply's bytes reach the web view through.

#include <gio/gio.h>

#include <cstddef>

#include "platform/gtk/gobject_ptr.hpp"

namespace qel::gtk {

// The web view pulls a reply through its stream one small read at a time, and a read that
// does not fit one message of its connection to the page travels through a shared memory
// region of its own, which costs far more than the bytes. This stream hands out pieces that
// fit a message, and answers the reads that follow one another within a turn of the main
// loop until `turn_budget_us` is spent, so a large reply moves in few turns and no turn
// runs long.
struct ReplyStreamOptions {
  std::size_t piece = 3968;
  gint64 turn_budget_us = 3000;
};

GObjectPtr<GInputStream> reply_stream_new(GBytes* bytes, ReplyStreamOptions options = {});

}  // namespace qel::gtk
