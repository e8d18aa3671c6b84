#include "platform/gtk/ipc_gtk.hpp"

#include <libsoup/soup.h>

#include "platform/core/app_origin.hpp"
#include "platform/core/asset_serving.hpp"
#include "platform/core/call_body.hpp"

namespace qel::gtk {
namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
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

void respond(WebKitURISchemeRequest* request, int status, const char* content_type, std::string body) {
  // The reply's bytes go to the web view as they are, without a copy.
  auto* owned = new std::string(std::move(body));
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer text) { delete static_cast<std::string*>(text); }, owned));
  const gsize size = g_bytes_get_size(bytes.get());
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Reads the body on a worker thread: the stream holds the bytes the page sent, and only
// this reader touches it until the call is answered on the main thread.
Result<std::string> read_body(GInputStream* stream) {
  if (!stream) return std::string();
  return read_capped(
      [stream](char* buffer, std::size_t size) {
        return static_cast<long>(g_input_stream_read(stream, buffer, size, nullptr, nullptr));
      },
      kMaxRequestBody);
}

}  // namespace

IpcChannel::IpcChannel(std::function<void(std::function<void()>)> post, std::function<bool()> on_main)
    : post_(std::move(post)), on_main_(std::move(on_main)) {}

void IpcChannel::answer_status(WebKitURISchemeRequest* request, int status, const std::string& text) {
  respond(request, status, "text/plain; charset=utf-8", text);
}

void IpcChannel::receive(WebKitURISchemeRequest* request, const std::string& label, Deliver deliver) {
  const std::uint64_t id = next_id_++;
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  pending_.emplace(id, Pending{GObjectPtr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
                               adopt(body)});

  auto call = std::make_shared<CommandCall>();
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  path.remove_prefix(kIpcPath.size());
  call->command = percent_decode(path).value_or(std::string(path));
  call->window = label;
  call->headers = read_headers(request);
  call->origin = caller_origin(request, call->headers);
  call->reply = ReplyHandle([this, id](Reply reply) {
    if (on_main_()) return finish(id, std::move(reply));
    post_([this, id, reply = std::move(reply)]() mutable { finish(id, std::move(reply)); });
  });
  auto type = call->headers.find("content-type");
  std::string content_type = type == call->headers.end() ? std::string() : type->second;

  // A window's calls keep their order; a large body in one window holds up no other.
  intake_.spawn(label, [this, call, body, content_type = std::move(content_type), deliver = std::move(deliver)] {
    auto bytes = read_body(body);
    if (!bytes) return call->reply.error(bytes.error());
    call->body = decode_call_body(bytes.take(), content_type);
    post_([call, deliver] { deliver(std::move(*call)); });
  });
}

void IpcChannel::finish(std::uint64_t id, Reply reply) {
  auto node = pending_.extract(id);
  if (!node) return;
  WebKitURISchemeRequest* request = node.mapped().request.get();
  switch (reply.kind) {
    case Reply::Kind::json:
      return respond(request, 200, "application/json", std::move(reply.body));
    case Reply::Kind::bytes:
      return respond(request, 200, "application/octet-stream", std::move(reply.body));
    case Reply::Kind::error:
      return respond(request, 400, "text/plain; charset=utf-8", std::move(reply.body));
    case Reply::Kind::refused:
      return respond(request, 403, "text/plain; charset=utf-8", "");
  }
}

}  // namespace qel::gtk
