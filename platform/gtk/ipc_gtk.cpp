/*
 * Carries command calls between WebKit's URI scheme requests and the core. receive files the
 * request under a new id, gives the call a reply bound to that id and hands the call on with a
 * reader for its body; when the reply is used, finish takes the request out again and respond
 * writes the answer. The reply may be used on another thread, but pending_ has no lock, so it is
 * touched only on the main thread.
 */
#include "platform/gtk/ipc_gtk.hpp"

#include <libsoup/soup.h>

#include "platform/gtk/reply_stream_gtk.hpp"

namespace qel::gtk {
namespace {

// Changes ASCII letters only, whatever the locale, so that headers can be looked up by one
// spelling.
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

void respond(WebKitURISchemeRequest* request, CallAnswer answer) {
  // The reply's bytes go to the web view as they are, without a copy.
  auto* owned = new std::string(std::move(answer.body));
  // Points into `answer`, which lives to the end of this function; moving the body out does not
  // disturb it.
  const char* content_type = answer.content_type.c_str();
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer text) { delete static_cast<std::string*>(text); }, owned));
  const gsize size = g_bytes_get_size(bytes.get());
  auto stream = reply_stream_giving_back(bytes.get());
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The page can refuse a reply by its size before taking it in.
  soup_message_headers_set_content_length(headers, static_cast<goffset>(size));
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The body is read on a worker thread: the stream holds the bytes the page sent, and only
// this reader touches it until the call is answered on the main thread.
ReadSome reader_of(GInputStream* stream) {
  // A request without a body reads as 0 bytes, the same as the end of a stream; a failed read
  // gives -1. The stream is borrowed here and kept alive by the entry in pending_.
  return [stream](char* buffer, std::size_t size) {
    return stream ? static_cast<long>(g_input_stream_read(stream, buffer, size, nullptr, nullptr)) : 0L;
  };
}

}  // namespace

CallRequest read_call_request(WebKitURISchemeRequest* request) {
  CallRequest read;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  read.method = method ? method : "";
  read.path = webkit_uri_scheme_request_get_path(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  // The address is the one the view is showing, not one taken from the request's headers. It is
  // left empty when there is no view or no address.
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  read.page_address = page ? page : "";
  read.headers = read_headers(request);
  return read;
}

IpcChannel::IpcChannel(std::function<void(std::function<void()>)> post, std::function<bool()> on_main)
    : post_(std::move(post)), on_main_(std::move(on_main)) {}

void IpcChannel::answer(WebKitURISchemeRequest* request, CallAnswer answer) { respond(request, std::move(answer)); }

void IpcChannel::receive(WebKitURISchemeRequest* request, CommandCall call, const HandOver& hand_over) {
  const std::uint64_t id = next_id_++;
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // Filed before the call is handed over, since a reply given during hand_over would otherwise
  // find no entry. The request is only lent by WebKit and needs a reference of its own; the body
  // getter already returns one.
  pending_.emplace(id, Pending{GObjectPtr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
                               adopt(body)});
  // The reply captures the channel itself, so the channel has to outlive the replies it has given
  // out.
  call.reply = ReplyHandle([this, id](Reply reply) {
    if (on_main_()) return finish(id, std::move(reply));
    post_([this, id, reply = std::move(reply)]() mutable { finish(id, std::move(reply)); });
  });
  hand_over(std::move(call), reader_of(body));
}

void IpcChannel::finish(std::uint64_t id, Reply reply) {
  // Extracting the entry makes the first reply count: a second one for the same id finds nothing
  // and is dropped. The request and its body are released when the node goes out of scope, after
  // the response is written.
  auto node = pending_.extract(id);
  if (!node) return;
  respond(node.mapped().request.get(), answer_for(std::move(reply)));
}

}  // namespace qel::gtk
