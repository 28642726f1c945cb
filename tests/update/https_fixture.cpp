/*
 * Gives the updater's tests a real HTTPS server and real signatures by driving openssl, Node.js
 * and minisign as child processes. HttpsServer makes its certificates in a temporary directory,
 * starts the server script and learns the port from its first line of output; tests put files
 * under root() and hand ca_file() to the client. SigningKey writes a key pair and signs files on
 * disk, returning keys and signatures as base64 text.
 */
#include "https_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace skarvel::testing {
namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  // Error output is merged into the same pipe, so the exception below carries what the tool
  // complained about.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  if (status != 0) throw std::runtime_error(command + " failed:\n" + out);
  return out;
}

fs::path make_temp_dir(const std::string& prefix) {
  // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the real
  // path.
  std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  // A file that cannot be opened reads as empty here, while write_file() throws.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string base64_of_file(const fs::path& path) {
  // With -w0 the output is one line with no newline at its end, so it can be used as it stands.
  std::string out = run("base64 -w0 " + path.string());
  return out;
}

HttpsServer::HttpsServer() {
  dir_ = make_temp_dir("skarvel-https");
  root_ = dir_ / "www";
  fs::create_directory(root_);
  ca_file_ = dir_ / "ca.pem";
  const std::string d = dir_.string();
  const std::string ossl = SKARVEL_OPENSSL;
  // A certificate authority of our own, and a server certificate for 127.0.0.1 signed by it.
  run(ossl + " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=Skarvel-Test-CA"
             " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
             " -keyout " + d + "/ca.key -out " + d + "/ca.pem");
  run(ossl + " req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 -keyout " + d +
      "/server.key -out " + d + "/server.csr");
  // Clients check an IP address in a URL against the IP entry of subjectAltName. The temporary
  // stream closes at the end of the statement, so the file is complete before openssl reads it.
  std::ofstream(dir_ / "server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                        "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
  run(ossl + " x509 -req -days 2 -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
      "/ca.key -CAcreateserial -extfile " + d + "/server.ext -out " + d + "/server.pem");

  int in_pipe[2], out_pipe[2];
  // Close-on-exec keeps the raw pipe ends out of the child; the copies made at 0 and 1 lose the
  // flag and stay open. A child holding the write end of its own input would not see it end when
  // stdin_fd_ closes.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  std::string node = SKARVEL_NODE, script = SKARVEL_TEST_SERVER, root = root_.string(),
              cert = d + "/server.pem", key = d + "/server.key";
  char* argv[] = {node.data(), script.data(), root.data(), cert.data(), key.data(), nullptr};
  const int rc = posix_spawn(&pid_, node.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  // While the parent held this end, the read below would not see the pipe end if the child died
  // before printing its port.
  close(out_pipe[1]);
  stdin_fd_ = in_pipe[1];
  if (rc != 0) throw std::runtime_error("cannot start the test server");
  // The first line is the port; the read waits for the server, never a fixed time.
  std::string line;
  char c;
  while (read(out_pipe[0], &c, 1) == 1 && c != '\n') line += c;
  close(out_pipe[0]);
  // An empty or non-numeric line gives 0, which the next check rejects.
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) throw std::runtime_error("the test server did not start: " + line);
}

HttpsServer::~HttpsServer() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting reaps the child and makes sure it is gone before its directory is removed.
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string HttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

SigningKey::SigningKey(const fs::path& dir) : pub_(dir / "key.pub"), sec_(dir / "key.sec") {
  fs::create_directories(dir);
  // With -W the key has no password, and the empty input keeps minisign from waiting at a prompt.
  run(std::string(SKARVEL_MINISIGN) + " -G -W -p " + pub_.string() + " -s " + sec_.string() + " </dev/null");
}

std::string SigningKey::public_key_base64() const { return base64_of_file(pub_); }

std::string SigningKey::sign(const fs::path& file, bool legacy) const {
  const fs::path sig = file.string() + ".minisig";
  run(std::string(SKARVEL_MINISIGN) + " -S " + (legacy ? "-l " : "") + "-s " + sec_.string() + " -m " +
      file.string() + " -x " + sig.string() + " </dev/null");
  return base64_of_file(sig);
}

}  // namespace skarvel::testing
