#include "update_commands.h"

#include "install.h"

#include <algorithm>

namespace skarvel::update {

double progress_of(std::uint64_t count, std::optional<std::uint64_t> total) {
  if (!total) return 0.0;
  if (*total == 0) return 1.0;
  return std::min(1.0, static_cast<double>(count) / static_cast<double>(*total));
}

Answer update_check(App& app, const UpdaterSettings& settings) {
  CheckResult found = check(settings);
  if (!found.error.empty()) return Answer::failure(found.error);  // pending_update stays as it was
  std::shared_ptr<const UpdateHandle> update = found.update;
  app.pending_update.set(std::move(found.update));
  if (!update) return Answer::null();
  return Answer::value_of(Json{{"version", update->version},
                               {"notes", update->notes ? Json(*update->notes) : Json(nullptr)}});
}

Answer update_fetch(App& app, const UpdaterSettings& settings, const ChannelRef& on) {
  // The slot keeps the handle; the download works from this copy.
  const std::shared_ptr<const UpdateHandle> update = app.pending_update.get();
  if (!update) return Answer::failure("nothing to fetch");
  std::uint64_t count = 0;
  DownloadResult got = download(*update, settings, [&](std::size_t length, std::optional<std::uint64_t> total) {
    count += length;
    if (!on) return;
    try {
      on->send(progress_of(count, total));
    } catch (...) {
      // A page that dropped the channel does not stop the download.
    }
  });
  if (!got.error.empty()) return Answer::failure(got.error);  // fetched_update stays as it was
  app.fetched_update.set(std::move(got.bytes));
  return Answer::null();
}

Answer update_install(App& app, const UpdaterSettings& settings) {
  const std::shared_ptr<const UpdateHandle> update = app.pending_update.take();
  if (!update) return Answer::failure("nothing to install");
  std::optional<std::vector<std::uint8_t>> bytes = app.fetched_update.take();
  if (!bytes) return Answer::failure("not fetched yet");

  // Resolve the path now: once replaced, /proc/self/exe names a deleted file.
  UpdaterSettings target = settings;
  if (target.executable.empty()) {
    ExecutablePath running = running_executable();
    if (!running.error.empty()) return Answer::failure(running.error);
    target.executable = running.path;
  }
  if (std::string bad = install(*update, *bytes, target); !bad.empty()) return Answer::failure(bad);
  return Answer::failure(restart(target));
}

}  // namespace skarvel::update
