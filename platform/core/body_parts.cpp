#include "platform/core/body_parts.hpp"

#include <cctype>
#include <charconv>
#include <cstring>

namespace qel {
namespace {

bool read_size(std::string_view text, std::size_t& value) {
  if (text.empty() || text.size() > 19) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool is_upload_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
  return true;
}

Error part_error(std::string_view why) { return Error{"a part of the request body " + std::string(why)}; }

}  // namespace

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

void BodyParts::make_room(const std::string& window, std::size_t size) {
  for (;;) {
    std::size_t held = 0;
    auto oldest = bodies_.end();
    for (auto it = bodies_.lower_bound({window, ""}); it != bodies_.end() && it->first.first == window; ++it) {
      held += it->second.total;
      if (oldest == bodies_.end() || it->second.started < oldest->second.started) oldest = it;
    }
    if (held + size <= held_per_window_ || oldest == bodies_.end()) return;
    bodies_.erase(oldest);
  }
}

Result<BodyParts::Body*> BodyParts::body_for(const std::string& window, const BodyPart& part) {
  if (part.total > cap_) return Error{request_too_large(cap_)};
  if (part.total == 0) return part_error("belongs to an empty body");
  auto it = bodies_.find({window, part.upload});
  if (it != bodies_.end()) {
    if (it->second.total != part.total) return part_error("names another size than the parts before it");
    return &it->second;
  }
  make_room(window, part.total);
  Body body{part.total, std::string(part.total, '\0'), {}, 0, next_started_++};
  return &bodies_.emplace(Key{window, part.upload}, std::move(body)).first->second;
}

Result<std::optional<std::string>> BodyParts::add(const std::string& window, const BodyPart& part, std::string bytes) {
  std::lock_guard lock(mutex_);
  auto found = body_for(window, part);
  if (!found) {
    bodies_.erase({window, part.upload});
    return Error{found.error()};
  }
  Body& body = *found.value();
  const auto drop = [&](std::string_view why) {
    bodies_.erase({window, part.upload});
    return Result<std::optional<std::string>>(part_error(why));
  };
  if (bytes.empty() || part.offset >= body.total || bytes.size() > body.total - part.offset)
    return drop("lies outside its body");
  auto next = body.parts.lower_bound(part.offset);
  const bool overlaps_next = next != body.parts.end() && next->first < part.offset + bytes.size();
  const bool overlaps_previous =
      next != body.parts.begin() && std::prev(next)->first + std::prev(next)->second > part.offset;
  if (overlaps_next || overlaps_previous) return drop("covers bytes another part brought");
  std::memcpy(body.bytes.data() + part.offset, bytes.data(), bytes.size());
  body.parts.emplace(part.offset, bytes.size());
  body.received += bytes.size();
  if (body.received < body.total) return std::optional<std::string>();
  std::string whole = std::move(body.bytes);
  bodies_.erase({window, part.upload});
  return std::optional<std::string>(std::move(whole));
}

void BodyParts::forget(const std::string& window) {
  std::lock_guard lock(mutex_);
  for (auto it = bodies_.lower_bound({window, ""}); it != bodies_.end() && it->first.first == window;)
    it = bodies_.erase(it);
}

std::size_t BodyParts::held(const std::string& window) const {
  std::lock_guard lock(mutex_);
  std::size_t held = 0;
  for (auto it = bodies_.lower_bound({window, ""}); it != bodies_.end() && it->first.first == window; ++it)
    held += it->second.total;
  return held;
}

}  // namespace qel
