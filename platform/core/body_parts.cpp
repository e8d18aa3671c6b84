/*
 * Puts together request bodies that arrive as several parts, each naming its upload, offset and
 * total size in a header. body_part_of parses that header; add finds or starts the body, reads the
 * part into place and hands over the whole content once all its bytes are counted. Bodies are kept
 * by window and upload id, under a mutex that add releases while it reads. A new body may push out
 * the window's oldest ones.
 */
#include "platform/core/body_parts.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace qel {
namespace {

bool read_size(std::string_view text, std::size_t& value) {
  // Nineteen digits always fit in 64 bits. Signs are refused by from_chars, and trailing
  // characters by the comparison of end.
  if (text.empty() || text.size() > 19) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Spaces are not allowed, so an id cannot blur the split of the header at its spaces.
bool is_upload_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
  return true;
}

Error part_error(std::string_view why) { return Error{"a part of the request body " + std::string(why)}; }

}  // namespace

// nullopt means the request has no part header; a malformed header is an error instead. "a1 1024
// 4096" is the part of upload a1 that starts at byte 1024 of 4096.
std::optional<Result<BodyPart>> body_part_of(const std::map<std::string, std::string>& headers) {
  auto header = headers.find(kBodyPartHeader);
  if (header == headers.end()) return std::nullopt;
  std::string_view text = header->second;
  const std::size_t first = text.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
  BodyPart part;
  if (second == std::string_view::npos || !is_upload_id(text.substr(0, first)) ||
      !read_size(text.substr(first + 1, second - first - 1), part.offset) || !read_size(text.substr(second + 1), part.total))
    return Result<BodyPart>(part_error("names no upload, offset and size"));
  part.upload = std::string(text.substr(0, first));
  return Result<BodyPart>(std::move(part));
}

BodyParts::BodyParts(std::size_t cap, std::size_t held_per_window) : cap_(cap), held_per_window_(held_per_window) {}

// Counts declared totals, not bytes received. With a limit of 100, bodies of 40 and 50 and a new
// one of 30, the older 40 goes, leaving 80. Once the window has no bodies left the new one is let
// in, whatever its size.
void BodyParts::make_room(const std::string& window, std::size_t size) {
  for (;;) {
    std::size_t held = 0;
    auto oldest = bodies_.end();
    // The empty upload id sorts before all others, so the walk starts at the window's first body.
    for (auto it = bodies_.lower_bound({window, ""}); it != bodies_.end() && it->first.first == window; ++it) {
      held += it->second->total;
      if (oldest == bodies_.end() || it->second->started < oldest->second->started) oldest = it;
    }
    if (held + size <= held_per_window_ || oldest == bodies_.end()) return;
    bodies_.erase(oldest);
  }
}

// Reads and changes bodies_, so the caller must hold the mutex. Only the first part of an upload
// makes room; later ones must repeat its total.
Result<std::shared_ptr<BodyParts::Body>> BodyParts::body_for(const std::string& window, const BodyPart& part) {
  if (part.total > cap_) return Error{request_too_large(cap_)};
  if (part.total == 0) return part_error("belongs to an empty body");
  auto it = bodies_.find({window, part.upload});
  if (it != bodies_.end()) {
    if (it->second->total != part.total) return part_error("names another size than the parts before it");
    return it->second;
  }
  make_room(window, part.total);
  auto body = std::make_shared<Body>(Body{part.total, {}, {}, 0, next_started_++});
  // Reserved, not filled: each part touches only its own bytes, as it comes.
  body->bytes.reserve(part.total);
  return bodies_.emplace(Key{window, part.upload}, body).first->second;
}

// Where a part at `offset` may end: at the next part or at the body's end.
Result<std::size_t> BodyParts::room_at(const Body& body, std::size_t offset) const {
  if (offset >= body.total) return part_error("lies outside its body");
  // With parts at 0 to 100 and from 300, a new part at 100 may run to 300, while one at 50 is
  // refused because the earlier part reaches past it.
  auto next = body.parts.upper_bound(offset);
  if (next != body.parts.begin() && std::prev(next)->first + std::prev(next)->second > offset)
    return part_error("covers bytes another part brought");
  return next == body.parts.end() ? body.total : next->first;
}

namespace {

// Reads a part into body[offset, end) and checks that nothing follows it: the bytes read, or
// an error naming what the part ran into.
Result<std::size_t> read_part(std::string& bytes, std::size_t offset, std::size_t end, std::size_t total,
                              const ReadSome& read) {
  constexpr std::size_t kStep = std::size_t{256} << 10;
  std::size_t at = offset;
  for (;;) {
    const std::size_t until = std::min(end, at + kStep);
    // Growth stays within the capacity reserved for the total. A part that comes ahead of earlier
    // ones leaves zeros before it, for those parts to overwrite.
    if (bytes.size() < until) bytes.resize(until);
    char past = 0;
    // Once the room is used up, one more byte is asked for, to tell a part that ends there from
    // one that runs on.
    long n = at < end ? read(bytes.data() + at, until - at) : read(&past, 1);
    if (n < 0) return Error{"failed to read the request body"};
    if (n == 0) break;
    if (at == end) return part_error(end == total ? "lies outside its body" : "covers bytes another part brought");
    at += static_cast<std::size_t>(n);
  }
  // Empty parts are refused, so each recorded part covers at least one byte; room_at relies on
  // this to notice a repeated offset.
  if (at == offset) return part_error("lies outside its body");
  return at - offset;
}

}  // namespace

Result<std::optional<std::string>> BodyParts::add(const std::string& window, const BodyPart& part,
                                                  const ReadSome& read) {
  std::unique_lock lock(mutex_);
  const Key key{window, part.upload};
  // A failed part drops its whole upload, so the sender has to begin again.
  auto fail = [&](std::string error) {
    bodies_.erase(key);
    return Result<std::optional<std::string>>(Error{std::move(error)});
  };
  auto found = body_for(window, part);
  if (!found) return fail(found.error());
  // This reference keeps the body alive if it is dropped from the map during the unlocked read.
  std::shared_ptr<Body> body = found.take();
  auto end = room_at(*body, part.offset);
  if (!end) return fail(end.error());

  // Reading can take long, so other calls may use the map meanwhile.
  lock.unlock();
  auto size = read_part(body->bytes, part.offset, end.value(), body->total, read);
  lock.lock();
  auto still = bodies_.find(key);
  // The pointer is compared as well, since the same id may by now belong to a newer body. fail()
  // is not used here because it would erase that one.
  if (still == bodies_.end() || still->second != body) return Result<std::optional<std::string>>(part_error("belongs to a body that was dropped"));
  if (!size) return fail(size.error());

  body->parts.emplace(part.offset, size.value());
  body->received += size.value();
  // An empty optional means bytes are still to come: with a total of 300, parts of 100 and 150
  // leave the body waiting for 50.
  if (body->received < body->total) return std::optional<std::string>();
  std::string whole = std::move(body->bytes);
  bodies_.erase(key);
  return std::optional<std::string>(std::move(whole));
}

// A part of this window still being read then ends with the error for a dropped body.
void BodyParts::forget(const std::string& window) {
  std::lock_guard lock(mutex_);
  for (auto it = bodies_.lower_bound({window, ""}); it != bodies_.end() && it->first.first == window;)
    it = bodies_.erase(it);
}

// Sums declared totals, the same measure make_room holds against the limit.
std::size_t BodyParts::held(const std::string& window) const {
  std::lock_guard lock(mutex_);
  std::size_t held = 0;
  for (auto it = bodies_.lower_bound({window, ""}); it != bodies_.end() && it->first.first == window; ++it)
    held += it->second->total;
  return held;
}

}  // namespace qel
