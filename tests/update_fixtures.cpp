/*
 * Makes what the updater's tests need by running real programs: openssl for certificates, minisign
 * for keys and signatures, and a script as the HTTPS server. run_tool waits for its program to
 * end, while ReleaseServer keeps its child running and learns the port from the first line it
 * prints. A failed step throws through require, so a suite's set-up stops there instead of going
 * on with missing files. HttpsSuite builds folder, certificates and server in that order, since
 * the later steps use what the earlier ones made.
 */
#include "tests/update_fixtures.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/facilities/network/http_client.hpp"

extern char** environ;

namespace qel::testing {
namespace {

// The pointers lead into the strings of args, so args must outlive the result and stay unchanged
// until the spawn. The null at the end tells the new program where its arguments stop.
std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

void require(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

}  // namespace

// Gives -1 both when the program cannot be started and when a signal ends it, so callers here test
// for 0 alone. stderr is not redirected, so a tool's own complaint still shows in the test output.
int run_tool(const std::vector<std::string>& command) {
  std::vector<std::string> args = command;
  auto argv = argv_of(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string base64(const std::string& bytes) {
  // The encoded length counts a terminating zero: 4 bytes need 8 characters and so 9 places, of
  // which the resize below keeps 8.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

std::string MinisignKey::pubkey_setting() const { return base64(read_text(public_file)); }

// Leaves the signature in a .minisig file beside the signed one and returns its encoded text. A
// second signature of the same file replaces the first on disk, but text returned earlier is not
// affected.
std::string MinisignKey::sign(const std::filesystem::path& file, bool legacy,
                              const std::string& trusted_comment) const {
  const auto sig = file.string() + ".minisig";
  std::vector<std::string> cmd = {"minisign", "-S", "-s", secret_file.string(), "-m", file.string(), "-x", sig,
                                  "-t", trusted_comment};
  if (legacy) cmd.push_back("-l");
  require(run_tool(cmd) == 0, "minisign -S");
  return base64(read_text(sig));
}

MinisignKey make_minisign_key(const std::filesystem::path& folder, const std::string& name) {
  MinisignKey key{folder / (name + ".pub"), folder / (name + ".key")};
  // -W makes a secret key without a password, since nobody can type one in a test run; -f lets the
  // new pair replace files already there.
  require(run_tool({"minisign", "-G", "-W", "-f", "-p", key.public_file.string(), "-s", key.secret_file.string()}) ==
              0,
          "minisign -G");
  return key;
}

TestCertificates make_certificates(const std::filesystem::path& folder, const std::string& subject_alt_name) {
  const auto p = [&](const char* name) { return (folder / name).string(); };
  TestCertificates c{p("ca.pem"), p("server.pem"), p("server.key")};
  // Clients match the server's address against this name. Signing a request with openssl x509 does
  // not by itself copy extensions from the request, so they are handed over in this file.
  write_text(p("server.ext"), "subjectAltName=" + subject_alt_name + "\nextendedKeyUsage=serverAuth\n");
  require(run_tool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", p("ca.key"), "-out", p("ca.pem"), "-days", "2", "-subj", "/CN=QEL Test CA", "-addext",
                    "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}) == 0,
          "openssl CA");
  require(run_tool({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    p("server.key"), "-out", p("server.csr"), "-subj", "/CN=release server"}) == 0,
          "openssl server key");
  require(run_tool({"openssl", "x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
                    "-CAcreateserial", "-out", p("server.pem"), "-days", "2", "-extfile", p("server.ext")}) == 0,
          "openssl server certificate");
  return c;
}

ReleaseServer::ReleaseServer(const TestCertificates& certificates, const std::filesystem::path& root)
    : ca_file_(certificates.ca_file) {
  int out[2];
  // Both ends close on exec; the dup2 onto descriptor 1 makes a copy without that flag, which
  // becomes the server's stdout.
  require(::pipe2(out, O_CLOEXEC) == 0, "pipe");
  std::vector<std::string> args = {QEL_NODE, std::string(QEL_SOURCE_DIR) + "/tools/test-services/release-server.mjs",
                                   certificates.cert_file.string(), certificates.key_file.string(), root.string()};
  auto argv = argv_of(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  require(rc == 0, "starting the release server");
  // The parent has closed its write end by now, so a server that dies before printing ends the
  // read below instead of blocking it. A first line of "PORT 40123" gives port 40123.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  require(line.starts_with("PORT "), "the release server did not start");
  port_ = std::stoi(line.substr(5));
}

ReleaseServer::~ReleaseServer() {
  // A pid of -1 must not reach kill, where it means every process one may signal. The wait reaps
  // the child, so the server has ended when the destructor returns.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string ReleaseServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

int ReleaseServer::waiting() const {
  using namespace std::chrono_literals;
  auto answer = network::http_get({url("/waiting"), {}}, {ca_file_, 2s, 2s, 64});
  if (!answer || answer.value().status != 200) return -1;
  return std::stoi(std::string(answer.value().body.begin(), answer.value().body.end()));
}

int ReleaseServer::served(const std::string& path) const {
  using namespace std::chrono_literals;
  auto answer = network::http_get({url("/served?path=" + path), {}}, {ca_file_, 2s, 2s, 64});
  if (!answer || answer.value().status != 200) return -1;
  return std::stoi(std::string(answer.value().body.begin(), answer.value().body.end()));
}

// Asks at least once, even with a limit of zero. No answer gives -1, which differs from any real
// count and is simply asked again.
bool ReleaseServer::await_waiting(int count, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (waiting() == count) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TempDir* HttpsSuite::dir_;
TestCertificates* HttpsSuite::certificates_;
ReleaseServer* HttpsSuite::server_;

void HttpsSuite::SetUpTestSuite() {
  dir_ = new TempDir;
  std::filesystem::create_directories(dir_->path() / "tls");
  std::filesystem::create_directories(root());
  certificates_ = new TestCertificates(make_certificates(dir_->path() / "tls", "IP:127.0.0.1"));
  server_ = new ReleaseServer(*certificates_, root());
}

void HttpsSuite::TearDownTestSuite() {
  // The server goes first, as it serves files from the folder of dir_.
  delete server_;
  delete certificates_;
  delete dir_;
}

// Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back.
// listen is not called, so a connection to it is refused.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace qel::testing
