#pragma once
// Which addresses belong to the app's own page.
#include <string_view>

namespace skarvel::webview {

// True for skarvel://app/... (any path, query or fragment), and nothing else.
bool is_app_uri(std::string_view uri);

// True for the navigations a page may make besides its own origin: the empty
// documents frames start with, which inherit the page's origin.
bool is_inherited_empty_document(std::string_view uri);

}  // namespace skarvel::webview
