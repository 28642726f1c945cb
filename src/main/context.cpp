/*
 * Joins the generated configuration and the embedded assets into one shared, read-only context,
 * and refuses a window page that the assets lack.
 */
#include "context.h"

#include "app_config.h"

#include <stdexcept>

namespace skarvel {

std::shared_ptr<const AppContext> app_context() {
  auto context = std::make_shared<AppContext>(AppContext{app_config(), AssetTable(embedded_assets())});
  std::string page = "/" + context->config.window.page;
  if (!context->assets.find(page))
    throw std::runtime_error("the window's page " + page + " is not among the embedded assets");
  return context;
}

}  // namespace skarvel
