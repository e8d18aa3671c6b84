#include "platform/gtk/reply_stream_gtk.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace qel::gtk {
namespace {

struct PendingRead {
  void* buffer;
  gsize count;
  GCancellable* cancellable;
  GAsyncReadyCallback callback;
  gpointer user_data;
};

struct ReplyState {
  GBytesPtr bytes;
  gsize offset = 0;
  ReplyPacing pacing;
  std::optional<PendingRead> pending;
  bool serving = false;  // inside a callback: a read asked for now is served by the loop
  guint idle = 0;
  bool give_back = false;   // the bytes are the stream's alone
  std::uintptr_t given_back = 0;  // the pages below this address are given back
};

constexpr std::uintptr_t kGiveBackStep = 1 << 20;

// The whole pages already read, from the first one past the allocator's own words, in steps
// of a MiB. Nothing reads them again; the memory is still the bytes' until they are freed.
void give_back_read_pages(ReplyState& state, const char* data) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = std::max((start + 64 + page - 1) / page * page, state.given_back);
  const std::uintptr_t end = (start + state.offset) / page * page;
  if (end < first + kGiveBackStep) return;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
  state.given_back = end;
}

struct QelReplyStream {
  GInputStream parent;
  ReplyState* state;
};

struct QelReplyStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(QelReplyStream, qel_reply_stream, G_TYPE_INPUT_STREAM)

ReplyState& state_of(gpointer stream) { return *reinterpret_cast<QelReplyStream*>(stream)->state; }

gsize take(ReplyState& state, void* buffer, gsize count) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(state.bytes.get(), &size));
  const gsize n = std::min<gsize>({count, state.pacing.piece, size - state.offset});
  if (n) std::memcpy(buffer, data + state.offset, n);
  state.offset += n;
  if (state.give_back) give_back_read_pages(state, data);
  return n;
}

gssize reply_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  return static_cast<gssize>(take(state_of(stream), buffer, count));
}

// Answers one read: the callback gets a finished task, as if the read had waited for a turn.
void answer(GInputStream* stream, const PendingRead& read) {
  ReplyState& state = state_of(stream);
  GTask* task = g_task_new(stream, read.cancellable, nullptr, nullptr);
  if (g_cancellable_is_cancelled(read.cancellable))
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "the read was cancelled");
  else
    g_task_return_int(task, static_cast<gssize>(take(state, read.buffer, read.count)));
  state.serving = true;
  read.callback(G_OBJECT(stream), G_ASYNC_RESULT(task), read.user_data);
  state.serving = false;
  g_object_unref(task);
}

// Serves reads one after another (each callback asks for the next) until the turn's budget
// is spent; the rest waits for the next turn.
gboolean serve(gpointer stream) {
  ReplyState& state = state_of(stream);
  const gint64 until = g_get_monotonic_time() + state.pacing.turn_budget_us;
  while (state.pending) {
    PendingRead read = *state.pending;
    state.pending.reset();
    answer(G_INPUT_STREAM(stream), read);
    if (state.pending && g_get_monotonic_time() >= until) return G_SOURCE_CONTINUE;
  }
  state.idle = 0;
  return G_SOURCE_REMOVE;
}

void reply_read_async(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                      GAsyncReadyCallback callback, gpointer user_data) {
  ReplyState& state = state_of(stream);
  state.pending = PendingRead{buffer, count, cancellable, callback, user_data};
  if (state.serving || state.idle) return;
  // As low as the shell's own tasks, which a stream of many turns would hold up otherwise.
  state.idle = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, serve, g_object_ref(stream), g_object_unref);
}

gssize reply_read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

void reply_finalize(GObject* object) {
  delete reinterpret_cast<QelReplyStream*>(object)->state;
  G_OBJECT_CLASS(qel_reply_stream_parent_class)->finalize(object);
}

void qel_reply_stream_class_init(QelReplyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = reply_finalize;
  GInputStreamClass* stream = G_INPUT_STREAM_CLASS(klass);
  stream->read_fn = reply_read;
  stream->read_async = reply_read_async;
  stream->read_finish = reply_read_finish;
}

void qel_reply_stream_init(QelReplyStream* self) { self->state = new ReplyState(); }

}  // namespace

GObjectPtr<GInputStream> reply_stream_new(GBytes* bytes, ReplyPacing pacing) {
  auto* stream = static_cast<QelReplyStream*>(g_object_new(qel_reply_stream_get_type(), nullptr));
  stream->state->bytes.reset(g_bytes_ref(bytes));
  stream->state->pacing = pacing;
  return adopt(G_INPUT_STREAM(stream));
}

GObjectPtr<GInputStream> reply_stream_giving_back(GBytes* bytes, ReplyPacing pacing) {
  auto stream = reply_stream_new(bytes, pacing);
  state_of(stream.get()).give_back = true;
  return stream;
}

}  // namespace qel::gtk
