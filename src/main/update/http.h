#pragma once
// HTTPS downloads into memory with libcurl.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skarvel::update {

struct HttpOptions {
  std::string user_agent = "Skarvel";
  // Trust only this certificate file instead of the system's authorities.
  // Set by tests; the commands never set it.
  std::string ca_file;
  long connect_timeout_s = 30;
  long stall_timeout_s = 60;  // give up when no byte arrives for this long
};

// Length of the chunk just received, and the total length when the server gave one.
using ChunkCallback = std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

struct HttpResult {
  std::vector<std::uint8_t> body;
  std::string error;  // empty on success
};

// GET over https only (redirects too). A status outside 200..299 answers
// "Download request failed with status: {status}"; a body over max_bytes is refused.
HttpResult https_get(const std::string& url, const std::string& accept, std::size_t max_bytes,
                     const HttpOptions& options, const ChunkCallback& on_chunk = {});

}  // namespace skarvel::update
