#pragma once
// Throwaway material for the updater's tests: a test CA and server
// certificates (openssl), minisign keys and signatures (minisign), the local HTTPS
// release server, and the suite set-up that puts these together.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_files.hpp"

namespace qel::testing {

// Runs a program (looked up in PATH) with stdin and stdout on /dev/null; its exit status.
int run_tool(const std::vector<std::string>& argv);

std::string base64(const std::string& bytes);

// A port of 127.0.0.1 on which nothing listens (bound once, then let go).
int closed_port();

// A minisign key pair made by the minisign tool, unencrypted.
struct MinisignKey {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  // Base64 of the public key file, as the updater's pubkey setting holds it.
  std::string pubkey_setting() const;
  // Base64 of the signature file for a file, as the feed carries it.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted_comment = "timestamp:0\tfile:package") const;
};
MinisignKey make_minisign_key(const std::filesystem::path& folder, const std::string& name);

// A CA made for the test and a server certificate from it.
struct TestCertificates {
  std::filesystem::path ca_file;
  std::filesystem::path cert_file;
  std::filesystem::path key_file;
};
// subject_alt_name such as "IP:127.0.0.1" or "DNS:localhost".
TestCertificates make_certificates(const std::filesystem::path& folder, const std::string& subject_alt_name);

// The release server of tools/test-services, serving files below root.
class ReleaseServer {
 public:
  ReleaseServer(const TestCertificates& certificates, const std::filesystem::path& root);
  ~ReleaseServer();
  ReleaseServer(const ReleaseServer&) = delete;
  ReleaseServer& operator=(const ReleaseServer&) = delete;
  std::string url(const std::string& path) const;
  int port() const { return port_; }
  // How many of its /stall and /drip answers are under way; -1 when it does not answer.
  int waiting() const;
  // How many requests for the path (no query) it has had; -1 when it does not answer.
  int served(const std::string& path) const;
  // Waits up to `limit` until exactly `count` are under way.
  bool await_waiting(int count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

 private:
  std::filesystem::path ca_file_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The set-up of the suites that talk HTTPS: a folder of the suite's own, a CA made in it
// with a server certificate for 127.0.0.1, and the release server serving root(). A suite
// that needs more (keys, files to serve) adds it in its own SetUpTestSuite after this one's.
class HttpsSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static std::filesystem::path root() { return dir_->path() / "root"; }

  static TempDir* dir_;
  static TestCertificates* certificates_;
  static ReleaseServer* server_;
};

}  // namespace qel::testing
