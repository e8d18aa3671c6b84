#pragma once
// How a reply's bytes are handed to the web view. The engine pulls a reply one small read
// at a time, and a read that does not fit one message of its connection to the page travels
// through a shared memory region of its own, which costs far more than the bytes. So a reply
// is handed out in pieces that fit a message, and the reads that follow one another within a
// turn of the main loop are answered until the turn's budget is spent: a large reply moves
// in few turns, and no turn runs long.

#include <cstddef>
#include <cstdint>

namespace qel {

struct ReplyPacing {
  std::size_t piece = 3968;            // bytes handed out per read at the most
  std::int64_t turn_budget_us = 3000;  // microseconds of one turn spent answering reads
};

}  // namespace qel
