#include "platform/gtk/ipc_gtk.hpp"

#include <libsoup/soup.h>

#include "platform/core/app_origin.hpp"
#include "platform/core/asset_serving.hpp"

namespace qel::gtk {
namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string read_body(WebKitURISchemeRequest* request) {
  auto stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  std::string body;
  if (!stream) return body;
  char buffer[65536];
  for (;;) {
    gssize n = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buffer, static_cast<size_t>(n));
  }
  return body;
}

std::map<std::string, std::string> read_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> headers;
  SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
  if (!soup) return headers;
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, soup);
  const char* name;
  const char* value;
  while (soup_message_headers_iter_next(&it, &name, &value)) headers[lower(name)] = value;
  return headers;
}

// The origin of the page in the web view; a request that names another origin (from a
// frame of another site) counts as coming from there.
std::string caller_origin(WebKitURISchemeRequest* request, const std::map<std::string, std::string>& headers) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  std::string origin = uri ? origin_of(uri) : std::string();
  if (auto it = headers.find("origin"); it != headers.end() && it->second != origin) return it->second;
  return origin;
}

void respond(WebKitURISchemeRequest* request, int status, const char* content_type, const std::string& body) {
  GBytesPtr bytes(g_bytes_new(body.data(), body.size()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

IpcChannel::IpcChannel(std::function<void(std::function<void()>)> post, std::function<bool()> on_main)
    : post_(std::move(post)), on_main_(std::move(on_main)) {}

void IpcChannel::answer_status(WebKitURISchemeRequest* request, int status, const std::string& text) {
  respond(request, status, "text/plain; charset=utf-8", text);
}

CommandCall IpcChannel::receive(WebKitURISchemeRequest* request, const std::string& label) {
  const std::uint64_t id = next_id_++;
  pending_.emplace(id, GObjectPtr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))));

  CommandCall call;
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  path.remove_prefix(kIpcPath.size());
  call.command = percent_decode(path).value_or(std::string(path));
  call.window = label;
  call.headers = read_headers(request);
  call.origin = caller_origin(request, call.headers);
  call.reply = ReplyHandle([this, id](Reply reply) {
    if (on_main_()) return finish(id, reply);
    post_([this, id, reply = std::move(reply)] { finish(id, reply); });
  });

  std::string body = read_body(request);
  auto type = call.headers.find("content-type");
  if (type != call.headers.end() && type->second.starts_with("application/json")) {
    auto parsed = nlohmann::json::parse(body.empty() ? std::string("{}") : body, nullptr, false);
    if (parsed.is_discarded()) {
      call.body.is_raw = true;
      call.body.raw = std::move(body);
    } else {
      call.body.json = std::move(parsed);
    }
  } else {
    call.body.is_raw = true;
    call.body.raw = std::move(body);
  }
  return call;
}

void IpcChannel::finish(std::uint64_t id, const Reply& reply) {
  auto node = pending_.extract(id);
  if (!node) return;
  WebKitURISchemeRequest* request = node.mapped().get();
  switch (reply.kind) {
    case Reply::Kind::json:
      return respond(request, 200, "application/json", reply.body);
    case Reply::Kind::bytes:
      return respond(request, 200, "application/octet-stream", reply.body);
    case Reply::Kind::error:
      return respond(request, 400, "text/plain; charset=utf-8", reply.body);
    case Reply::Kind::refused:
      return respond(request, 403, "text/plain; charset=utf-8", "");
  }
}

}  // namespace qel::gtk
