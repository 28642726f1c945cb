// Times serving every embedded asset once (the decode the app scheme does per
// request) and writes the stored streams out, so the caller can time
// `brotli -d` on exactly the same bytes.
//
//   skarvel-bench-assets [<dir for the .br streams>]
#include "assets.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  using clock = std::chrono::steady_clock;
  skarvel::AssetTable table(skarvel::embedded_assets());
  std::uint64_t stored = 0, plain = 0;
  for (const auto& e : table.entries()) stored += e.size;
  // A first pass warms the pages of the blob, as a running app has them.
  for (const auto& e : table.entries()) plain += table.get(e.key)->size();
  const int rounds = 5;
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = clock::now();
    for (const auto& e : table.entries()) {
      auto bytes = table.get(e.key);
      if (!bytes) return 1;
    }
    best = std::min(best, std::chrono::duration<double, std::milli>(clock::now() - t0).count());
  }
  std::printf("assets: %zu files, %.1f MB stored, %.1f MB served\n", table.entries().size(), stored / 1e6,
              plain / 1e6);
  std::printf("serve every asset once (get, best of %d): %.1f ms (%.0f MB/s served)\n", rounds, best,
              plain / 1e3 / best);
  if (argc > 1) {
    std::filesystem::path dir = argv[1];
    std::size_t i = 0;
    for (const auto& e : table.entries()) {
      auto s = table.stored(e);
      std::ofstream out(dir / (std::to_string(i++) + ".br"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
    }
  }
  return 0;
}
