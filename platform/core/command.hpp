#pragma once
// A command call from a page, and the one reply that goes back to it.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

class App;

struct Reply {
  enum class Kind {
    json,     // body is JSON text
    bytes,    // body is raw bytes
    error,    // body is the error text
    refused,  // the caller gets nothing: not a page of the app
    kept,     // a part of a body sent in parts, kept until the rest has come
  };
  Kind kind;
  std::string body;
};

using ReplySink = std::function<void(Reply)>;

// Sends exactly one reply. A call dropped without a reply (a failed task, a handler that
// forgot) answers with an error rather than leaving the page waiting.
class ReplyHandle {
 public:
  ReplyHandle() = default;
  explicit ReplyHandle(ReplySink sink) : sink_(std::move(sink)) {}
  ReplyHandle(ReplyHandle&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  ReplyHandle& operator=(ReplyHandle&& other) noexcept;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;
  ~ReplyHandle();

  void json(const nlohmann::json& value);
  void bytes(std::string data);
  void error(std::string message);
  void refuse();
  void keep_part();
  bool pending() const { return static_cast<bool>(sink_); }

 private:
  void send(Reply reply);
  ReplySink sink_;
};

// Arguments as the page sent them: a JSON value, or a raw byte body.
struct CallBody {
  nlohmann::json json = nlohmann::json::object();
  std::string raw;
  bool is_raw = false;
};

// The two parts of a facility's command key, "plugin:<facility>|<command>"; both empty for a
// key with that prefix that does not name both.
struct FacilityKey {
  std::string facility;
  std::string command;
};

// The key's facility parts; none for a key without the prefix, which names a shell command.
std::optional<FacilityKey> read_facility_key(std::string_view key);

struct CommandCall {
  std::string command;  // the key as the page named it
  std::optional<FacilityKey> facility;  // read from the key once, as the call is made
  std::string window;   // label of the window whose web view sent the call; empty if unknown
  std::string origin;   // origin of the page that sent it, e.g. "qel://localhost"
  CallBody body;
  std::map<std::string, std::string> headers;  // lower-case names
  ReplyHandle reply;
};

// A call of the key, without arguments yet.
CommandCall call_of(std::string key);

// A handler of command calls. A dispatcher answers false for a name it does not know,
// leaving the reply to the platform.
using CommandHandler = std::function<void(App&, CommandCall&)>;
using CommandDispatcher = std::function<bool(App&, CommandCall&)>;

}  // namespace qel
