#pragma once
// Request bodies that come in parts. A page sends a large body as several requests to the
// same command, each holding a piece and naming the whole:
//   X-Qel-Body-Part: <upload id> <offset> <total size>
// so that no single request is large: the web view copies each request's body on the main
// thread before the shell sees it. The part that completes the body makes the call; the
// others are answered as kept.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/call_body.hpp"
#include "platform/core/result.hpp"

namespace qel {

inline constexpr char kBodyPartHeader[] = "x-qel-body-part";

struct BodyPart {
  std::string upload;
  std::size_t offset = 0;
  std::size_t total = 0;
};

// The part a request's headers name; none for a request that is not one, an error for a
// header that does not read.
std::optional<Result<BodyPart>> body_part_of(const std::map<std::string, std::string>& headers);

// The bodies being put together, per window. Safe to use from several threads, as long as
// the parts of one window come one after another.
class BodyParts {
 public:
  // `cap`: the largest body; `held_per_window`: the most a window's unfinished bodies hold
  // together (the oldest go first; a page that reloads leaves its parts behind).
  explicit BodyParts(std::size_t cap = kMaxRequestBody, std::size_t held_per_window = kMaxRequestBody);

  // Adds a part of a window's body, reading it through `read` into its place in the body: the
  // whole body once this part completes it, none while parts are missing, an error for a part
  // that does not fit or does not read (the body is dropped then).
  Result<std::optional<std::string>> add(const std::string& window, const BodyPart& part, const ReadSome& read);

  // Drops a window's unfinished bodies (it closed).
  void forget(const std::string& window);

  std::size_t held(const std::string& window) const;

 private:
  struct Body {
    std::size_t total;
    std::string bytes;  // as far as parts reached; its room is reserved at once
    std::map<std::size_t, std::size_t> parts;  // offset → size
    std::size_t received = 0;
    std::uint64_t started;
  };
  using Key = std::pair<std::string, std::string>;  // window, upload

  Result<std::shared_ptr<Body>> body_for(const std::string& window, const BodyPart& part);
  Result<std::size_t> room_at(const Body& body, std::size_t offset) const;
  void make_room(const std::string& window, std::size_t size);

  const std::size_t cap_;
  const std::size_t held_per_window_;
  mutable std::mutex mutex_;
  std::map<Key, std::shared_ptr<Body>> bodies_;  // read into while the lock is not held
  std::uint64_t next_started_ = 0;
};

}  // namespace qel
