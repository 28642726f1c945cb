#pragma once
// The application's configuration as generated at build time from config/.
#include "config.h"

namespace skarvel {

// The settings of config/skarvel.json and config/capabilities/, with the
// build's update host and public key filled in. Pure: no inputs, no failures.
Config app_config();

}  // namespace skarvel
