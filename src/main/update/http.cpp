/*
 * Downloads one https address into memory with libcurl and answers either the whole body or an
 * error text. https_get sets up the handle and a Transfer on its stack; during curl_easy_perform
 * libcurl hands each piece to on_data, which enforces the size limit and reports progress.
 * Afterwards the outcome is judged in a fixed order: size limit, HTTP status, then libcurl's own
 * result. The call blocks, and the chunk callback runs on the caller's thread.
 */
#include "http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace skarvel::update {
namespace {

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// State shared with on_data for one transfer. body never grows beyond max_bytes, and on_chunk
// points to the caller's callback, which outlives the call.
struct Transfer {
  CURL* curl;
  std::size_t max_bytes;
  const ChunkCallback* on_chunk;
  std::vector<std::uint8_t> body;
  bool too_large = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return n;  // an error page is neither kept nor counted
  // Compares with the room left, which cannot wrap, instead of adding. With a limit of 100 and 90
  // bytes held, a piece of 11 stops the transfer.
  if (n > t.max_bytes - t.body.size()) {
    t.too_large = true;
    return 0;  // stops the transfer
  }
  t.body.insert(t.body.end(), data, data + n);
  if (*t.on_chunk) {
    curl_off_t length = -1;
    std::optional<std::uint64_t> total;
    // libcurl reports -1 when the server gave no length; the total then stays empty.
    if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
      total = static_cast<std::uint64_t>(length);
    (*t.on_chunk)(n, total);
  }
  return n;
}

// Global set-up must not run in two threads at once.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResult https_get(const std::string& url, const std::string& accept, std::size_t max_bytes,
                     const HttpOptions& options, const ChunkCallback& on_chunk) {
  init_curl_once();
  if (url.rfind("https://", 0) != 0) return {{}, "refusing a download that is not https: " + url};
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return {{}, "could not start a download"};
  // libcurl does not copy this list, so it must live until the transfer ends.
  std::unique_ptr<curl_slist, SlistFree> headers(curl_slist_append(nullptr, ("Accept: " + accept).c_str()));

  Transfer t{curl.get(), max_bytes, &on_chunk, {}, false};
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Neither the address nor a redirect may leave https.
  if (curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK ||
      curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") != CURLE_OK)
    return {{}, "this libcurl cannot be limited to https"};
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
  // Gives up when less than one byte per second arrives for the stall time; a slow but steady
  // download has no overall deadline.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for timeouts
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // Checked first, because the stopped transfer also shows up as a write error in rc.
  if (t.too_large) return {{}, "download larger than " + std::to_string(max_bytes) + " bytes"};
  const bool bad_status = status < 200 || status > 299;
  // Without a response the status is 0 and rc names the real cause, such as a failed connection,
  // so that case is left to the next check.
  if (bad_status && (rc == CURLE_OK || rc == CURLE_HTTP_RETURNED_ERROR))
    return {{}, "Download request failed with status: " + std::to_string(status)};
  if (rc != CURLE_OK) {
    std::string text = curl_easy_strerror(rc);
    if (error_text[0]) text += std::string(": ") + error_text;
    return {{}, text};
  }
  return {std::move(t.body), {}};
}

}  // namespace skarvel::update
