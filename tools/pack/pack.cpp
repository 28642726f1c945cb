// Packs a page folder for embedding: every regular file becomes one brotli
// stream in a blob, keyed "/" + its path; every script gets a SHA-256 hash.
//
//   skarvel-pack <page-dir> <out-prefix>
// writes <out-prefix>.bin (the streams), <out-prefix>.S (embeds the blob with
// .incbin) and <out-prefix>_index.cpp (the sorted table and the hash list).
#include "common/codegen.h"
#include "main/base64.h"

#include <brotli/encode.h>
#include <gnutls/crypto.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using skarvel::codegen::literal;
using skarvel::codegen::read_file;

// walk sets key and path, and compress_all fills in the rest. The position in the vector matters
// as well: it fixes where the stream lies in the blob.
struct File {
  std::string key;
  fs::path path;
  std::string plain;
  std::string stored;
  std::string hash;  // for scripts only
  std::string cache_name;
};

void write_file(const fs::path& path, const std::string& bytes) {
  // A temporary of each writer's own: files of equal content share one cache
  // entry, and their workers may write it at the same time.
  static std::atomic<unsigned> writers{0};
  fs::path tmp = path;
  tmp += "." + std::to_string(writers++) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
  }
  // The stream is closed by now, so the rename puts a complete file in place. A run that stops
  // halfway leaves no partial file under the final name, which matters because compressed takes a
  // cache entry as it finds it.
  fs::rename(tmp, path);
}

bool ends_with(const std::string& s, std::string_view tail) {
  // The size test comes first because the subtraction would wrap around for a key shorter than the
  // tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_script(const std::string& key) { return ends_with(key, ".js") || ends_with(key, ".mjs"); }

// Formats that are compressed already: the strongest setting gains nothing there but time.
bool already_compressed(const std::string& key) {
  for (auto ext : {".png", ".jpg", ".jpeg", ".mp3", ".woff2", ".webm", ".mp4", ".gz", ".br"})
    if (ends_with(key, ext)) return true;
  return false;
}

std::string brotli(const std::string& plain, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 16, '\0');
  // Goes in as the room in the buffer and comes back as the length of the stream.
  std::size_t size = out.size();
  // Above 4 MiB the default window no longer spans the whole file, so the largest one is used to
  // let matches reach further back.
  int window = plain.size() > (1u << 22) ? BROTLI_MAX_WINDOW_BITS : BROTLI_DEFAULT_WINDOW;
  if (!BrotliEncoderCompress(quality, window, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("brotli failed");
  out.resize(size);
  return out;
}

std::array<unsigned char, 32> sha256(const std::string& plain) {
  std::array<unsigned char, 32> digest;
  if (gnutls_hash_fast(GNUTLS_DIG_SHA256, plain.data(), plain.size(), digest.data()) != 0)
    throw std::runtime_error("sha-256 failed");
  return digest;
}

// The single quotes belong to the form a Content-Security-Policy expects for a hash. The digest is
// that of the plain script, not of its brotli stream.
std::string script_hash(const std::array<unsigned char, 32>& digest) {
  const std::string_view bytes(reinterpret_cast<const char*>(digest.data()), digest.size());
  return "'sha256-" + skarvel::encode_base64(bytes) + "'";
}

std::string hex(const std::array<unsigned char, 32>& digest) {
  std::string out;
  // Two hex digits and the terminating zero.
  char b[3];
  for (unsigned char c : digest) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// Streams made before, by content and quality: a page edit re-compresses only
// the files that changed. The encoder is deterministic, so the output is the same.
std::string cache_name(const std::array<unsigned char, 32>& digest, int quality) {
  // The quality is part of the name because equal content can be packed under two settings, for
  // example as "/a.png" and as "/a.txt".
  return hex(digest) + "-q" + std::to_string(quality) + ".br";
}

std::string compressed(const std::string& plain, const std::string& name, int quality, const fs::path& cache) {
  fs::path entry = cache / name;
  std::error_code ec;
  // With ec passed, an error while looking counts as no entry, and the file is simply compressed
  // again.
  if (fs::is_regular_file(entry, ec)) return read_file(entry);
  std::string stored = brotli(plain, quality);
  write_file(entry, stored);
  return stored;
}

std::vector<File> walk(const fs::path& dir) {
  std::vector<File> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    // The path is taken relative to the page folder and always with '/', so js/app.js in it
    // becomes "/js/app.js".
    std::string key = "/" + fs::relative(e.path(), dir).generic_string();
    files.push_back(File{key, e.path(), {}, {}, {}, {}});
  }
  // Directory iteration has no fixed order. Sorting gives the table its order by key and makes
  // equal pages give equal output.
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });
  return files;
}

// Drops cached streams no file of this run uses, so the cache follows the page.
void prune(const fs::path& cache, const std::vector<File>& files) {
  // The names are set by compress_all, so pruning before it would find none in use and empty the
  // cache. Temporary files left by a stopped run match no name and go too.
  std::set<std::string> used;
  for (const auto& f : files) used.insert(f.cache_name);
  for (const auto& e : fs::directory_iterator(cache))
    if (!used.count(e.path().filename().string())) fs::remove(e.path());
}

// Each worker draws the next index from the shared counter, so a file belongs to exactly one
// thread and needs no lock. The vector must not change its size while they run.
void compress_all(std::vector<File>& files, const fs::path& cache) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    for (std::size_t i; (i = next++) < files.size();) {
      try {
        File& f = files[i];
        f.plain = read_file(f.path);
        auto digest = sha256(f.plain);
        // The quality has to be settled before the cache name, which includes it.
        int quality = already_compressed(f.key) ? 5 : BROTLI_MAX_QUALITY;
        f.cache_name = cache_name(digest, quality);
        f.stored = compressed(f.plain, f.cache_name, quality, cache);
        if (is_script(f.key)) f.hash = script_hash(digest);
      } catch (...) {
        // An exception that left the thread function would end the program. The first one is kept
        // for the caller, and the workers go on with the remaining files.
        std::lock_guard hold(failure_lock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // hardware_concurrency may answer 0 when it does not know; the clamp then still gives one
  // worker, and never more than six.
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  std::vector<std::jthread> pool;
  for (unsigned i = 0; i < n; ++i) pool.emplace_back(work);
  // Destroying the jthreads joins them, so all files are done and failure can be read without the
  // lock.
  pool.clear();
  if (failure) std::rethrow_exception(failure);
}

std::string assembly(const fs::path& blob) {
  std::string path;
  // The path goes into a quoted assembler string, so quotes and backslashes need a backslash. It
  // is absolute because the assembler may run in another folder.
  for (char c : fs::absolute(blob).string()) {
    if (c == '"' || c == '\\') path += '\\';
    path += c;
  }
  // The last zero byte comes after the end label and so is not part of the blob. The
  // .note.GNU-stack section tells the linker that this object needs no executable stack.
  return "# Generated by skarvel-pack: the page's brotli streams, embedded as they are.\n"
         "  .section .rodata.skarvel_assets,\"a\"\n"
         "  .balign 16\n"
         "  .globl skarvel_asset_blob\n"
         "  .type skarvel_asset_blob, @object\n"
         "skarvel_asset_blob:\n"
         "  .incbin \"" + path + "\"\n"
         "  .globl skarvel_asset_blob_end\n"
         "skarvel_asset_blob_end:\n"
         "  .byte 0\n"
         "  .section .note.GNU-stack,\"\",@progbits\n";
}

std::string index_source(const std::vector<File>& files) {
  std::ostringstream o;
  o << "// Generated by skarvel-pack: the embedded page's table.\n"
       "#include \"assets.h\"\n\n"
       "extern \"C\" const std::uint8_t skarvel_asset_blob[];\n"
       "extern \"C\" const std::uint8_t skarvel_asset_blob_end[];\n\n"
       "namespace skarvel {\nnamespace {\n\n"
       "using namespace std::string_view_literals;\n\n";
  o << "const AssetEntry entries[] = {\n";
  // Offsets are running sums of the stored sizes: streams of 10 and 25 bytes start at 0 and 10,
  // and the next at 35. They are right only as long as main joins the streams in this same order.
  std::uint64_t offset = 0;
  for (const auto& f : files) {
    o << "  {" << literal(f.key) << "sv, " << offset << "u, " << f.stored.size() << "u, " << f.plain.size()
      << "u},\n";
    offset += f.stored.size();
  }
  // C++ has no arrays of length zero, so an empty page still needs one element. The span built
  // below takes its length from files.size() and leaves it out; the hash list does the same with
  // scripts.
  if (files.empty()) o << "  {\"/\"sv, 0u, 0u, 0u},  // placeholder, never in the table\n";
  o << "};\n\nconst std::string_view script_hashes[] = {\n";
  std::size_t scripts = 0;
  for (const auto& f : files)
    if (!f.hash.empty()) {
      o << "  " << literal(f.hash) << "sv,\n";
      ++scripts;
    }
  if (scripts == 0) o << "  \"\"sv,  // placeholder, never in the list\n";
  o << "};\n\n}  // namespace\n\n"
       "const AssetPack& embedded_assets() {\n"
       "  static const AssetPack pack{\n"
       "      std::span<const AssetEntry>(entries, "
    << files.size() << "u),\n"
       "      std::span<const std::uint8_t>(skarvel_asset_blob, skarvel_asset_blob_end),\n"
       "      std::span<const std::string_view>(script_hashes, "
    << scripts << "u)};\n"
       "  return pack;\n}\n\n}  // namespace skarvel\n";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: skarvel-pack <page-dir> <out-prefix>\n";
    return 2;
  }
  try {
    fs::path dir = argv[1];
    if (!fs::is_directory(dir)) throw std::runtime_error(dir.string() + " is not a folder");
    std::string prefix = argv[2];
    auto files = walk(dir);
    fs::path cache = prefix + ".cache";
    fs::create_directories(cache);
    // Needs the cache folder made above. The steps after it use the streams and cache names it
    // fills in, and a failure here leaves the earlier output files untouched.
    compress_all(files, cache);
    prune(cache, files);
    std::string blob;
    for (const auto& f : files) blob += f.stored;
    write_file(prefix + ".bin", blob);
    write_file(prefix + "_index.cpp", index_source(files));
    write_file(prefix + ".S", assembly(prefix + ".bin"));
  } catch (const std::exception& e) {
    std::cerr << "skarvel-pack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
