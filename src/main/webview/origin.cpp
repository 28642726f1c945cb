/*
 * Sorts addresses by parsing them rather than matching prefixes, so a host that merely begins like
 * the app's is not taken for it.
 */
#include "webview/origin.h"

#include "webview/webview.h"

#include <glib.h>

#include <string>

namespace skarvel::webview {

bool is_app_uri(std::string_view uri) {
  std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  bool ours = scheme && host && kScheme == scheme && kHost == host && g_uri_get_port(parsed) == -1 &&
              g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ours;
}

bool is_inherited_empty_document(std::string_view uri) { return uri == "about:blank" || uri == "about:srcdoc"; }

}  // namespace skarvel::webview
