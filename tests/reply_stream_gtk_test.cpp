/*
 * Drives the GInputStream that feeds a reply to the web view and checks what arrives and how many
 * main-loop turns it takes. Puller issues a read, and its callback stores the bytes and issues the
 * next until a read returns zero or fails. The piece size caps a single read, and the turn budget
 * decides whether the next read is served in the same turn or waits for another. Replies come from
 * a fixed byte pattern, so lost or misplaced pieces show up in the comparison.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include <string>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/reply_stream_gtk.hpp"

using namespace qel::gtk;

namespace {

// Pulls a stream as the web view does: one asynchronous read at a time, each asked for from
// the callback of the one before, counting the main-loop turns it took.
struct Puller {
  GInputStream* stream;
  // Must not exceed the size of buffer below, since it is passed as the length to read into it.
  gsize buffer_size;
  std::string received;
  std::size_t largest_piece = 0;
  std::size_t reads = 0;
  std::size_t turns = 0;
  bool done = false;
  std::string error;
  char buffer[8192];

  void next() {
    // A GInputStream allows one pending operation at a time, so the next read may be issued only
    // once the previous one has finished.
    g_input_stream_read_async(stream, buffer, buffer_size, G_PRIORITY_DEFAULT, nullptr, &Puller::read_done, this);
  }

  static void read_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Puller*>(data);
    GError* error = nullptr;
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (n < 0) {
      self->error = error->message;
      g_error_free(error);
      self->done = true;
      return;
    }
    // The closing read of zero bytes is counted too, so reads ends one above the number of pieces.
    ++self->reads;
    if (n == 0) {
      self->done = true;
      return;
    }
    self->largest_piece = std::max(self->largest_piece, static_cast<std::size_t>(n));
    self->received.append(self->buffer, static_cast<std::size_t>(n));
    self->next();
  }

  void run() {
    next();
    while (!done) {
      // TRUE blocks until a source is ready, so a turn is counted only when there was something to
      // wait for or dispatch.
      g_main_context_iteration(nullptr, TRUE);
      ++turns;
    }
  }
};

// The bytes repeat every 251 positions, which divides none of the piece sizes used here, so two
// neighbouring pieces that changed places would not compare equal.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// g_bytes_new copies the data, so the text may be a temporary.
GBytesPtr bytes_of(const std::string& text) { return GBytesPtr(g_bytes_new(text.data(), text.size())); }

}  // namespace

TEST(ReplyStream, HandsOutSmallPiecesAndServesFollowingReadsInTheSameTurn) {
  const std::string reply = pattern(1 << 20);
  auto bytes = bytes_of(reply);
  auto stream = reply_stream_new(bytes.get(), {.piece = 3968, .turn_budget_us = 1'000'000});
  Puller puller{stream.get(), 8192};
  puller.run();
  EXPECT_EQ(puller.error, "");
  EXPECT_EQ(puller.received, reply);
  EXPECT_EQ(puller.largest_piece, 3968u);
  // Rounded up, plus the read that finds the end: 1048576 bytes in pieces of 3968 make 265 reads
  // with data, 266 in all.
  EXPECT_EQ(puller.reads, (reply.size() + 3967) / 3968 + 1);
  EXPECT_LE(puller.turns, 3u);  // one turn for the whole reply, the budget being ample
}

// A reply that only the stream reads is not held twice: what the engine has read is given
// back to the system while the rest is still handed out.
TEST(ReplyStream, AStreamGivingBackHandsOutEveryByteAndGivesTheReadPagesBack) {
  auto* owned = new std::string(pattern(8 << 20));
  // A separate copy is needed, because the contents of owned cannot be relied on once its pages
  // are given back.
  const std::string expected = *owned;
  // Rounded down to a page boundary, as mincore demands. Lying 4 MiB into an 8 MiB text, the page
  // holds nothing but reply bytes.
  const auto middle_page = [owned] {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(owned->data()) + (4 << 20)) / page * page);
  }();
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer text) { delete static_cast<std::string*>(text); }, owned));
  auto stream = reply_stream_giving_back(bytes.get(), {.piece = 8192, .turn_budget_us = 1'000'000});
  Puller puller{stream.get(), 8192};
  puller.run();
  EXPECT_EQ(puller.error, "");
  EXPECT_EQ(puller.received, expected);
  // Starts as resident, so the check passes only if mincore clears the bit. bytes is still held
  // here, which keeps the memory mapped for the call.
  unsigned char resident = 1;
  ASSERT_EQ(::mincore(middle_page, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), &resident), 0);
  EXPECT_EQ(resident & 1, 0) << "the pages read were given back";
}

TEST(ReplyStream, GivesTheLoopBackOnceATurnsBudgetIsSpent) {
  const std::string reply = pattern(64 * 1000);
  auto bytes = bytes_of(reply);
  // 64000 bytes in pieces of 1000 need 64 reads with data, and with a zero budget each of them
  // takes a turn of its own.
  auto stream = reply_stream_new(bytes.get(), {.piece = 1000, .turn_budget_us = 0});
  Puller puller{stream.get(), 8192};
  puller.run();
  EXPECT_EQ(puller.received, reply);
  EXPECT_GE(puller.turns, 64u);  // no budget: a read a turn
}

TEST(ReplyStream, ReadsSmallerThanAPieceAndEmptyReplies) {
  for (std::size_t size : {0u, 1u, 100u, 4000u}) {
    const std::string reply = pattern(size);
    auto bytes = bytes_of(reply);
    auto stream = reply_stream_new(bytes.get(), {.piece = 3968});
    // Here the 64-byte buffer is the smaller limit, so it and not the piece size bounds each read.
    Puller puller{stream.get(), 64};
    puller.run();
    EXPECT_EQ(puller.received, reply) << size;
    EXPECT_LE(puller.largest_piece, 64u);
    char rest[16];
    // Reading past the end keeps answering zero rather than an error, also for the reply that was
    // empty from the start.
    EXPECT_EQ(g_input_stream_read(stream.get(), rest, sizeof rest, nullptr, nullptr), 0) << size;
  }
}

TEST(ReplyStream, ACancelledReadEndsWithTheCancellation) {
  auto bytes = bytes_of(pattern(100000));
  auto stream = reply_stream_new(bytes.get());
  GCancellable* cancellable = g_cancellable_new();
  struct Outcome {
    bool done = false;
    // Starts at a value the finish call must overwrite, so the -1 expected below cannot be left
    // over.
    gssize n = 1;
    bool cancelled = false;
  } outcome;
  char buffer[8192];
  g_input_stream_read_async(
      stream.get(), buffer, sizeof buffer, G_PRIORITY_DEFAULT, cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        GError* error = nullptr;
        o->n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
        o->cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        o->done = true;
      },
      &outcome);
  // Cancelled after the read was issued but before the loop runs, so the callback has not yet been
  // delivered and must report the cancellation.
  g_cancellable_cancel(cancellable);
  while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(outcome.n, -1);
  EXPECT_TRUE(outcome.cancelled);
  g_object_unref(cancellable);
}
