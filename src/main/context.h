#pragma once
// The application context: the generated configuration and the embedded page.
#include "assets.h"
#include "config.h"

#include <memory>

namespace skarvel {

struct AppContext {
  Config config;
  AssetTable assets;
};

// Builds the context from app_config() and embedded_assets(). Throws
// std::runtime_error when the two do not make a working app (a broken table,
// or a window page that is not among the assets).
std::shared_ptr<const AppContext> app_context();

}  // namespace skarvel
