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
  ReplySink sink = std::exchange(sink_, nullptr);
  sink(std::move(reply));
}

void ReplyHandle::json(const nlohmann::json& value) {
  send(Reply{Reply::Kind::json, value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)});
}

void ReplyHandle::bytes(std::string data) { send(Reply{Reply::Kind::bytes, std::move(data)}); }

void ReplyHandle::error(std::string message) { send(Reply{Reply::Kind::error, std::move(message)}); }

void ReplyHandle::refuse() { send(Reply{Reply::Kind::refused, {}}); }

}  // namespace qel
