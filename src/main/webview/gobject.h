#pragma once
// Ownership of GLib references inside the web-view layer.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace skarvel::webview {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns.
template <typename T>
GRef<T> adopt(T* p) {
  return GRef<T>(p);
}

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using GErrorRef = std::unique_ptr<GError, GErrorFree>;

}  // namespace skarvel::webview
