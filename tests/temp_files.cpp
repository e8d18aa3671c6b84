/*
 * Gives tests a temporary folder of their own and reads and writes whole files as bytes. The text
 * functions go through the byte functions, so line ends and zero bytes pass unchanged. Opening and
 * writing are not checked here.
 */
#include "tests/temp_files.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qel::testing {

// mkdtemp replaces the six X in place and creates the folder, so path_ is taken from the pattern
// afterwards.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qel-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

// Gives the owner full rights on the top folder first, since one made read-only by a test could
// not be emptied. The error codes keep the filesystem calls from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty vector, the same as an empty file.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string read_text(const std::filesystem::path& file) {
  auto bytes = read_bytes(file);
  return {bytes.begin(), bytes.end()};
}

void write_text(const std::filesystem::path& file, const std::string& text) {
  write_bytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace qel::testing
