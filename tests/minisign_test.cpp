/*
 * Checks minisign verification against keys and signatures made by the real tool. The suite
 * creates two keys and one package file once, and the tests share them without changing them.
 * Settings and signatures are Base64 of the tool's whole text files, and those files hold Base64
 * lines of their own, so damaging a field means decoding, editing and encoding again. Valid
 * signatures come first, then well-formed ones that must not verify, then malformed input, with
 * the exact error text compared.
 */
#include <gtest/gtest.h>

#include "platform/facilities/updater/base64.hpp"
#include "platform/facilities/updater/minisign.hpp"
#include "tests/update_fixtures.hpp"

namespace {

using namespace qel::testing;
using qel::updater::decode_base64;
using qel::updater::verify_minisign;

// Keys and signatures made by the minisign tool once for the suite.
class Minisign : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, which is why the fixtures are static pointers
  // filled here and not members built for each test.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    key_ = new MinisignKey(make_minisign_key(dir_->path(), "release"));
    other_key_ = new MinisignKey(make_minisign_key(dir_->path(), "other"));
    package_ = dir_->path() / "package.bin";
    // 25 bytes of text and 5000 of filler make 5025, so the byte the tests tamper with at offset
    // 100 lies in the filler.
    write_text(package_, std::string("QEL Studio 0.6.0 package\n") + std::string(5000, 'x'));
  }
  static void TearDownTestSuite() {
    // The directory goes last, as the keys were made in it.
    delete other_key_;
    delete key_;
    delete dir_;
  }

  // Reads the file anew on each call, so a caller may alter its copy without touching the shared
  // package.
  static std::vector<std::uint8_t> package() { return read_bytes(package_); }
  // Undoes the outer Base64 layer and gives the text of the key or signature file, whose lines are
  // still encoded.
  static std::string text_of(const std::string& b64) {
    auto bytes = decode_base64(b64);
    return {bytes.value().begin(), bytes.value().end()};
  }

  static TempDir* dir_;
  static MinisignKey* key_;
  static MinisignKey* other_key_;
  static std::filesystem::path package_;
};
TempDir* Minisign::dir_;
MinisignKey* Minisign::key_;
MinisignKey* Minisign::other_key_;
std::filesystem::path Minisign::package_;

// The algorithm tag of a signature: "Ed" legacy, "ED" prehashed.
std::string algorithm_of(const std::string& signature_text) {
  auto second_line = signature_text.substr(signature_text.find('\n') + 1);
  auto raw = decode_base64(second_line.substr(0, second_line.find('\n')));
  return {raw.value().begin(), raw.value().begin() + 2};
}

TEST_F(Minisign, AcceptsPrehashedAndLegacySignaturesOfTheTool) {
  // The second argument asks the tool for a legacy signature; without it the file is prehashed.
  const std::string prehashed = key_->sign(package_), legacy = key_->sign(package_, true);
  EXPECT_EQ(algorithm_of(text_of(prehashed)), "ED");
  EXPECT_EQ(algorithm_of(text_of(legacy)), "Ed");
  for (const auto& signature : {prehashed, legacy}) {
    auto verified = verify_minisign(package(), key_->pubkey_setting(), signature);
    EXPECT_TRUE(verified) << verified.error();
  }
}

TEST_F(Minisign, RefusesWhatWasNotSignedByTheConfiguredKey) {
  auto tampered = package();
  // Flips one bit, turning an "x" into a "y"; the length stays the same.
  tampered[100] ^= 0x01;
  std::string signature = key_->sign(package_);
  std::string text = text_of(signature);
  std::string other_comment = text;
  // Changes the first digit of the timestamp and keeps the length. The trusted comment is covered
  // by a second signature in the file, so this must fail although the package is untouched.
  other_comment.replace(other_comment.find("timestamp:0"), 11, "timestamp:1");

  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::string pubkey;
    std::string signature;
    const char* error;
  } cases[] = {
      {"other key", package(), other_key_->pubkey_setting(), signature,
       "The signature was created with a different key than the one provided"},
      {"tampered package", tampered, key_->pubkey_setting(), signature, "The signature verification failed"},
      {"tampered legacy", tampered, key_->pubkey_setting(), key_->sign(package_, true),
       "The signature verification failed"},
      {"tampered trusted comment", package(), key_->pubkey_setting(), base64(other_comment),
       "The signature verification failed"},
  };
  for (const Case& c : cases) {
    auto verified = verify_minisign(c.data, c.pubkey, c.signature);
    // Fatal, because error() is read next and needs a failed result.
    ASSERT_FALSE(verified) << c.name;
    EXPECT_EQ(verified.error(), c.error) << c.name;
  }
}

TEST_F(Minisign, NamesMalformedKeysAndSignatures) {
  const std::string pubkey = key_->pubkey_setting(), signature = key_->sign(package_);
  const std::string sig_text = text_of(signature), key_text = text_of(pubkey);
  EXPECT_EQ(pubkey.size(), 152u) << "the setting's length for a key file of the tool";
  // Replaces one line, counted from 0, and leaves the line breaks alone. The text comes in by
  // value, so the caller's string stays as it was.
  auto with_line = [](std::string text, int line, const std::string& replacement) {
    size_t start = 0;
    for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
    text.replace(start, text.find('\n', start) - start, replacement);
    return text;
  };
  // Overwrites the two tag bytes at the start of a Base64 line and encodes it again. The key id
  // and the key or signature bytes stay intact, so the tag is the sole cause of the error.
  auto retag = [&](const std::string& text, int line, const char* tag) {
    size_t start = 0;
    for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
    auto raw = decode_base64(text.substr(start, text.find('\n', start) - start)).value();
    raw[0] = tag[0], raw[1] = tag[1];
    return with_line(text, line, base64(std::string(raw.begin(), raw.end())));
  };

  // Each case breaks one layer, from the outside in: the outer Base64, the text inside it, the
  // line structure, then the tag. Symbol 33 is the ASCII code of the "!" put before the key. The
  // last case carries a supported tag and passes the format checks, but its signature was made
  // over a hash of the package and not over the package itself, so it fails only at verification.
  struct Case {
    const char* name;
    std::string pubkey;
    std::string signature;
    std::string error;
  } cases[] = {
      {"signature not Base64", pubkey, signature.substr(0, signature.size() - 1), "Invalid padding"},
      {"key not Base64", "!" + pubkey, signature, "Invalid symbol 33, offset 0."},
      {"signature not text", pubkey, base64("\xff\xfe"),
       "failed to decode the signature `" + base64("\xff\xfe") +
           "`: it must be a valid base64 string holding the contents of the signature file made by the release "
           "bundler"},
      {"signature one line", pubkey, base64("untrusted comment: x\n"), "Invalid encoding in minisign data"},
      {"signature line damaged", pubkey, base64(with_line(sig_text, 1, "AAAA")), "Invalid encoding in minisign data"},
      {"key without comment", base64(with_line(key_text, 0, "comment")), signature,
       "Invalid encoding in minisign data"},
      {"key of another algorithm", base64(retag(key_text, 1, "XX")), signature, "Unexpected signature algorithm"},
      {"signature of another algorithm", pubkey, base64(retag(sig_text, 1, "XY")),
       "This signature algorithm is not supported by this implementation"},
      {"prehashed signature read as legacy", pubkey, base64(retag(sig_text, 1, "Ed")),
       "The signature verification failed"},
  };
  for (const Case& c : cases) {
    auto verified = verify_minisign(package(), c.pubkey, c.signature);
    ASSERT_FALSE(verified) << c.name;
    EXPECT_EQ(verified.error(), c.error) << c.name;
  }
}

}  // namespace
