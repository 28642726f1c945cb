#pragma once
// update_check, update_fetch and update_install over the App slots
// pending_update and fetched_update.
#include "../app.h"
#include "../bridge.h"
#include "updater.h"

namespace skarvel::update {

// null, or {"version", "notes"} of a newer release; replaces pending_update on success.
Answer update_check(App& app, const UpdaterSettings& settings);

// Downloads the pending release, sending progress 0..1 on `on`; keeps the
// verified bytes in fetched_update.
Answer update_fetch(App& app, const UpdaterSettings& settings, const ChannelRef& on);

// Takes both slots, installs, and restarts the process; answers only when
// something failed.
Answer update_install(App& app, const UpdaterSettings& settings);

// The progress number after count of total bytes (total unknown: 0).
double progress_of(std::uint64_t count, std::optional<std::uint64_t> total);

}  // namespace skarvel::update
