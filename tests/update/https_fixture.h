#pragma once
// Test fixtures for the updater: a throwaway certificate authority, an HTTPS
// file server on loopback trusting it, and minisign keys, all made at test time.
#include <filesystem>
#include <string>
#include <vector>

namespace skarvel::testing {

// Runs a shell command; throws with its output when it fails.
std::string run(const std::string& command);

std::filesystem::path make_temp_dir(const std::string& prefix);
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);
std::string base64_of_file(const std::filesystem::path& path);

class HttpsServer {
 public:
  HttpsServer();
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // https://127.0.0.1:PORT/path
  std::string url(const std::string& path) const;
  const std::filesystem::path& root() const { return root_; }     // what is served
  const std::filesystem::path& ca_file() const { return ca_file_; }

 private:
  std::filesystem::path dir_, root_, ca_file_;
  int pid_ = -1;
  int stdin_fd_ = -1;  // closing it ends the server
  int port_ = 0;
};

class SigningKey {
 public:
  explicit SigningKey(const std::filesystem::path& dir);
  std::string public_key_base64() const;  // the configuration's form
  // Base64 of the .minisig made for file (prehashed unless legacy).
  std::string sign(const std::filesystem::path& file, bool legacy = false) const;

 private:
  std::filesystem::path pub_, sec_;
};

}  // namespace skarvel::testing
