#pragma once
// The app scheme: serves every embedded asset decoded, with its content type,
// and takes raw-body calls posted to the invoke path.
#include "webview/invoke.h"
#include "webview/webview.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace skarvel::webview {

class AppScheme {
 public:
  AppScheme(decltype(ShellSettings::asset) asset, std::weak_ptr<Bridge> bridge);
  // Registers the scheme on the context as secure and CORS-enabled.
  void attach(WebKitWebContext* context);
  void set_bridge(std::weak_ptr<Bridge> bridge) { bridge_ = std::move(bridge); }

 private:
  void serve(WebKitURISchemeRequest* request);
  void take_call(WebKitURISchemeRequest* request, std::string command);

  decltype(ShellSettings::asset) asset_;
  std::weak_ptr<Bridge> bridge_;
};

}  // namespace skarvel::webview
