/*
 * Keeps the promise of one reply per call and splits command keys. Every reply goes through send,
 * which empties the sink, so later replies do nothing; a handle destroyed or overwritten while
 * pending sends an error first.
 */
#include "platform/core/command.hpp"

namespace qel {

ReplyHandle& ReplyHandle::operator=(ReplyHandle&& other) noexcept {
  if (this != &other) {
    if (sink_) send(Reply{Reply::Kind::error, "the command ended without a reply"});
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

ReplyHandle::~ReplyHandle() {
  if (sink_) send(Reply{Reply::Kind::error, "the command ended without a reply"});
}

void ReplyHandle::send(Reply reply) {
  if (!sink_) return;
  // The sink is cleared before it runs, so a reply made from inside it finds none.
  ReplySink sink = std::exchange(sink_, nullptr);
  sink(std::move(reply));
}

void ReplyHandle::json(const nlohmann::json& value) {
  // Output is plain ASCII, and invalid UTF-8 is replaced where dump would otherwise throw.
  send(Reply{Reply::Kind::json, value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)});
}

void ReplyHandle::bytes(std::string data) { send(Reply{Reply::Kind::bytes, std::move(data)}); }

void ReplyHandle::error(std::string message) { send(Reply{Reply::Kind::error, std::move(message)}); }

void ReplyHandle::refuse() { send(Reply{Reply::Kind::refused, {}}); }

void ReplyHandle::keep_part() { send(Reply{Reply::Kind::kept, {}}); }

std::optional<FacilityKey> read_facility_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  size_t bar = key.find('|');
  // Only the first bar splits: "plugin:a|b|c" gives "a" and "b|c", while "plugin:a|" gives two
  // empty parts.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return FacilityKey{};
  return FacilityKey{std::string(key.substr(0, bar)), std::string(key.substr(bar + 1))};
}

CommandCall call_of(std::string key) {
  CommandCall call;
  // Reads the key before the next line moves it away.
  call.facility = read_facility_key(key);
  call.command = std::move(key);
  return call;
}

}  // namespace qel
