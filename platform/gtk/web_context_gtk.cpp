/*
 * Sets up the shared web context and answers what pages request under the app scheme. The
 * constructor makes the data manager first, since the context is built on it, then registers the
 * scheme with this object as user data. Each request then goes either to the IPC handler or to the
 * asset table, where a missing asset ends in a not-found error.
 */
#include "platform/gtk/web_context_gtk.hpp"

#include "platform/core/asset_serving.hpp"
#include "platform/core/user_folders.hpp"

namespace qel::gtk {
namespace {

void answer_not_found(WebKitURISchemeRequest* request) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

}  // namespace

std::string app_address(const std::string& url) {
  const std::string origin(kAppOrigin);
  // "index.html", "/" and an empty url all give the origin's root; "about.html" and "/about.html"
  // both give the origin plus "/about.html".
  if (url.empty() || url == "index.html" || url == "/") return origin + "/";
  return origin + (url.front() == '/' ? url : "/" + url);
}

WebContext::WebContext(const AppContext& context) : app_(context) {
  const std::string& id = context.config.identifier;
  const UserFolders folders = user_folders();
  data_manager_ = adopt(webkit_website_data_manager_new("base-data-directory", (folders.data / id).c_str(),
                                                        "base-cache-directory", (folders.cache / id).c_str(), nullptr));
  const RenderingPolicy rendering = rendering_policy_from_environment();
  context_ = new_web_context(data_manager_.get(), rendering);
  view_settings_ = new_view_settings(rendering);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  const std::string scheme(kAppScheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // The context keeps `this` as a bare pointer, so this object must stay at its address and alive
  // while requests can arrive.
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), &WebContext::on_app_scheme_request, this,
                                         nullptr);
}

void WebContext::on_app_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* context = static_cast<WebContext*>(self);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  // This is a prefix match, so longer paths that begin with kIpcPath go to the handler too. Until
  // a handler is set, they are looked up as assets.
  if (path.starts_with(kIpcPath) && context->ipc_) return context->ipc_(request);
  context->answer_asset(request);
}

void WebContext::answer_asset(WebKitURISchemeRequest* request) const {
  auto asset = serve_asset(app_.assets, webkit_uri_scheme_request_get_path(request));
  if (!asset) return answer_not_found(request);

  const gsize size = asset->bytes.size();
  // g_bytes_new copies the data, so the stream can be read after `asset` is gone.
  GBytesPtr bytes(g_bytes_new(asset->bytes.data(), size));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), asset->content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace qel::gtk
