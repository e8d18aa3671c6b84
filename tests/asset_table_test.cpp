/*
 * Checks two kinds of asset table: the one built from the page's files and small ones made here by
 * Fixture. The page's table is compared with the build folder on disk, file by file and digest by
 * digest. The small tables show the exact lookup and then the fallbacks that serve_asset adds on
 * top of it. The remaining tests cover content types and damaged Brotli streams.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/asset_serving.hpp"
#include "platform/core/asset_table.hpp"

namespace fs = std::filesystem;
using qel::AssetEntry;
using qel::AssetTable;

namespace {

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds the form a Content-Security-Policy uses for a hash, with the single quotes as part of the
// text. The buffer length from libsodium includes the closing zero, so b64 can be read as a C
// string.
std::string sha256_source_expression(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

// A small table of our own, to show the lookup rules apart from the page's build.
struct Fixture {
  // Source texts and their compressed forms stay here beside the entries made from them, so a
  // Fixture should outlive the tables taken from it.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::vector<unsigned char>> blobs;
  std::vector<AssetEntry> entries;

  explicit Fixture(std::vector<std::pair<std::string, std::string>> given) : files(std::move(given)) {
    // Sorting has to come before the compression, since blobs[i] must belong to files[i].
    std::sort(files.begin(), files.end());  // as the generator writes them
    blobs.reserve(files.size());
    for (auto& [path, content] : files) {
      std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
      // The size goes in as the room available and comes back as the bytes written, to which the
      // buffer is then cut.
      size_t size = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const uint8_t*>(content.data()), &size, out.data());
      out.resize(size);
      blobs.push_back(std::move(out));
    }
    // Entries are made last, when neither vector grows any more, so that nothing referring to
    // their contents is left pointing at moved storage.
    for (size_t i = 0; i < files.size(); ++i) entries.push_back({files[i].first, blobs[i]});
  }
  AssetTable table() const { return AssetTable(entries, {}); }
};

}  // namespace

TEST(InterfaceAssetTable, EveryFileOfThePageBuildIsAnEntryThatDecompressesToItsBytes) {
  AssetTable table = qel::interface_asset_table();
  std::set<std::string> on_disk;
  for (auto& file : fs::recursive_directory_iterator(QEL_UI_BUILD_DIR)) {
    if (!file.is_regular_file()) continue;
    // Turns a path on disk into a table key: _app/x.js below the build folder becomes
    // "/_app/x.js", with forward slashes on any platform.
    std::string key = "/" + fs::relative(file.path(), QEL_UI_BUILD_DIR).generic_string();
    on_disk.insert(key);
    auto bytes = table.get(key);
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(*bytes, read_file(file.path())) << key;
  }
  // Each file on disk was found in the table, so equal counts also rule out entries for files that
  // no longer exist.
  EXPECT_EQ(on_disk.size(), table.entries().size());
  EXPECT_TRUE(on_disk.count("/index.html"));
  EXPECT_TRUE(on_disk.count("/favicon.png"));
}

TEST(InterfaceAssetTable, EveryEntryIsStoredCompressedEvenWhenThatIsLarger) {
  AssetTable table = qel::interface_asset_table();
  const AssetEntry* png = table.find("/favicon.png");
  ASSERT_NE(png, nullptr);
  auto bytes = table.get("/favicon.png");
  ASSERT_TRUE(bytes);
  // A PNG is already compressed and gains little from Brotli. If such files were stored as they
  // are, the two would be equal here.
  EXPECT_NE(std::string(png->compressed.begin(), png->compressed.end()), *bytes);
}

TEST(InterfaceAssetTable, ScriptDigestsAreTheSha256OfEachScriptFile) {
  // sodium_init gives 0 on the first call and 1 when it was already done; a negative result is the
  // failure.
  ASSERT_EQ(sodium_init() >= 0, true);
  AssetTable table = qel::interface_asset_table();
  // A multiset ignores the order but keeps duplicates, so two script files with the same content
  // must give two digests.
  std::multiset<std::string> expected;
  for (const AssetEntry& entry : table.entries()) {
    std::string_view path = entry.path;
    if (path.size() > 3 && path.substr(path.size() - 3) == ".js")
      expected.insert(sha256_source_expression(*table.get(path)));
  }
  std::multiset<std::string> actual(table.script_digests().begin(), table.script_digests().end());
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(actual, expected);
  // The opening quote and "sha256-" take 8 characters, the Base64 of 32 bytes takes 44 and the
  // closing quote 1, which makes 53.
  for (auto digest : table.script_digests()) EXPECT_EQ(digest.size(), 53u);
}

TEST(AssetTableLookup, IsByExactKey) {
  // The upper-case name also sorts before the lower-case one by byte value, so the table is in
  // byte order, not alphabetical order.
  Fixture f({{"/Readme.txt", "r"}, {"/index.html", "boot"}});
  AssetTable table = f.table();
  EXPECT_EQ(table.get("/Readme.txt").value_or(""), "r");
  EXPECT_FALSE(table.get("/readme.txt"));
  EXPECT_FALSE(table.get("Readme.txt"));
  EXPECT_FALSE(table.get("/Readme.txt/"));
}

TEST(AssetServing, FallsBackToHtmlThenIndexThenTheBootPage) {
  Fixture f({{"/about.html", "about"},
             {"/docs/index.html", "docs"},
             {"/a b.txt", "spaced"},
             {"/index.html", "boot"},
             {"/x.js", "script"}});
  AssetTable table = f.table();
  struct Case {
    const char* request;
    const char* entry;
  };
  // "/about" is found by adding .html. "/docs" has no such file and goes on to /docs/index.html. A
  // name found nowhere ends at /index.html, and so does "/%zz", whose escape is malformed: it is
  // not an error. "/a%20b.txt" shows that escapes are decoded before the lookup.
  for (Case c : std::vector<Case>{{"/", "/index.html"},
                                  {"", "/index.html"},
                                  {"/x.js", "/x.js"},
                                  {"/about", "/about.html"},
                                  {"/docs", "/docs/index.html"},
                                  {"/a%20b.txt", "/a b.txt"},
                                  {"/missing.js", "/index.html"},
                                  {"/index.html", "/index.html"},
                                  {"/%zz", "/index.html"}}) {
    auto served = qel::serve_asset(table, c.request);
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->path, c.entry) << c.request;
  }
  EXPECT_EQ(qel::serve_asset(table, "/missing")->bytes, "boot");
}

TEST(AssetServing, NothingWhenTheTableHasNoBootPage) {
  Fixture f({{"/x.js", "script"}, {"/y.txt", "y"}});
  // The last fallback is itself a lookup, so without /index.html a missing file gives no result.
  EXPECT_FALSE(qel::serve_asset(f.table(), "/y.js"));
}

TEST(AssetServingContentType, FollowsTheExtensionThenTheContent) {
  struct Case {
    const char* path;
    std::string bytes;
    const char* type;
  };
  // Text types follow the extension, while images and fonts are known by their first bytes:
  // /icon.png without a PNG signature becomes a plain byte stream. The TrueType row passes its
  // length because the literal starts with a zero byte, and the .eot row puts its "LP" mark at
  // offset 34.
  for (const Case& c : std::vector<Case>{
           {"/index.html", "<!doctype html>", "text/html"},
           {"/_app/x.js", "export {}", "text/javascript"},
           {"/_app/a.css", "a{}", "text/css"},
           {"/_app/version.json", "{}", "application/json"},
           {"/logo.svg", "<svg/>", "image/svg+xml"},
           {"/favicon.png", "\x89PNG\r\n\x1a\n....", "image/png"},
           {"/f.woff2", "wOF2....", "font/woff2"},
           {"/f.woff", "wOFF....", "font/woff"},
           {"/f.ttf", std::string("\x00\x01\x00\x00....", 8), "font/ttf"},
           {"/f.eot", std::string(34, '\0') + "LP" + std::string(20, '\0'), "application/vnd.ms-fontobject"},
           {"/icon.png", "not a png", "application/octet-stream"},
           {"/data.bin", "", "application/octet-stream"},
       }) {
    EXPECT_EQ(qel::content_type_for(c.path, c.bytes), c.type) << c.path;
  }
}

TEST(AssetTableBrotli, ATruncatedOrCorruptStreamGivesNothing) {
  Fixture f({{"/a", std::string(5000, 'x') + "tail"}});
  auto blob = f.blobs[0];
  EXPECT_TRUE(qel::brotli_decompress(blob));
  // Half a stream may already decode to some bytes, but a partial result must not pass for the
  // file.
  EXPECT_FALSE(qel::brotli_decompress(std::span(blob).first(blob.size() / 2)));
  std::vector<unsigned char> junk{0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(qel::brotli_decompress(junk));
}
