/*
 * Verifies downloaded data against a minisign public key and signature file, both passed as Base64
 * of the whole file's text. Each input is decoded, checked as UTF-8, split into lines and parsed
 * into fixed-size fields. Then the key ids are compared, the signature over the data is verified,
 * and last the global signature that ties the trusted comment to it. The first failing step
 * decides the error, and success needs every step to pass.
 */
#include "platform/facilities/updater/minisign.hpp"

#include <sodium.h>

#include <array>
#include <string>
#include <vector>

#include "platform/facilities/updater/base64.hpp"

namespace qel::updater {
namespace {

constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  // Names the key pair so that a mismatch can be reported clearly; it plays no part in the
  // signature arithmetic.
  KeyId key_id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

struct SignatureFile {
  // True when the signature covers a BLAKE2b digest of the data, false when it covers the data
  // itself.
  bool prehashed = false;
  KeyId key_id;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature;
};

// Decodes each sequence to its code point and rejects what UTF-8 forbids. For C3 A9 the lead byte
// gives 3, and (3 << 6) | 0x29 is 0xE9, which is valid for two bytes.
bool valid_utf8(const std::vector<std::uint8_t>& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    size_t extra;
    std::uint32_t cp;
    if (b < 0x80) extra = 0, cp = b;
    else if ((b & 0xE0) == 0xC0) extra = 1, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) extra = 2, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) extra = 3, cp = b & 0x07;
    else return false;
    // The last continuation byte must lie inside the input, or the loop below would read past the
    // end.
    if (i + extra >= bytes.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (bytes[i + k] & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values past the Unicode range and surrogates. C0 80 decodes to 0,
    // below the two-byte minimum of 0x80, so it fails.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The Base64 value as the text of the file it encodes.
Result<std::string> decode_file_text(std::string_view base64) {
  auto bytes = decode_base64(base64);
  if (!bytes) return Error{bytes.error()};
  if (!valid_utf8(bytes.value()))
    return Error{"failed to decode the signature `" + std::string(base64) +
                 "`: it must be a valid base64 string holding the contents of the signature file made by the "
                 "release bundler"};
  return std::string(bytes.value().begin(), bytes.value().end());
}

// Splits on '\n' and drops one '\r' before it. A final newline adds no empty line, and empty text
// has no lines. The views point into `text`, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Demands an exact size, so the parsers can copy at fixed offsets without further bounds checks.
// Base64 errors and wrong sizes share one message.
Result<std::vector<std::uint8_t>> decode_line(std::string_view line, size_t expected_size) {
  auto bytes = decode_base64(line);
  if (!bytes || bytes.value().size() != expected_size) return Error{std::string(kInvalidEncoding)};
  return bytes;
}

Result<PublicKey> parse_public_key(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) return Error{std::string(kInvalidEncoding)};
  // Two algorithm bytes, eight key id bytes and the 32-byte key make 42 bytes. Lines after this
  // one are ignored.
  auto bytes = decode_line(lines[1], 2 + 8 + crypto_sign_PUBLICKEYBYTES);
  if (!bytes) return Error{bytes.error()};
  const auto& b = bytes.value();
  if (b[0] != 'E' || b[1] != 'd') return Error{"Unexpected signature algorithm"};
  PublicKey key;
  std::copy(b.begin() + 2, b.begin() + 10, key.key_id.begin());
  std::copy(b.begin() + 10, b.end(), key.key.begin());
  return key;
}

Result<SignatureFile> parse_signature(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return Error{std::string(kInvalidEncoding)};
  // Same layout as the key line, with a 64-byte signature in place of the key: 74 bytes.
  auto sig = decode_line(lines[1], 2 + 8 + crypto_sign_BYTES);
  if (!sig) return Error{sig.error()};
  auto global = decode_line(lines[3], crypto_sign_BYTES);
  if (!global) return Error{global.error()};
  const auto& b = sig.value();
  SignatureFile file;
  // The case of the second letter selects the form: "Ed" signs the data, "ED" its digest.
  if (b[0] == 'E' && b[1] == 'd') file.prehashed = false;
  else if (b[0] == 'E' && b[1] == 'D') file.prehashed = true;
  else return Error{"This signature algorithm is not supported by this implementation"};
  std::copy(b.begin() + 2, b.begin() + 10, file.key_id.begin());
  std::copy(b.begin() + 10, b.end(), file.signature.begin());
  // The prefix is cut off because the global signature covers only the text after it.
  file.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::copy(global.value().begin(), global.value().end(), file.global_signature.begin());
  return file;
}

bool verify_detached(std::span<const std::uint8_t> message, const std::array<std::uint8_t, crypto_sign_BYTES>& sig,
                     const PublicKey& key) {
  return crypto_sign_verify_detached(sig.data(), message.data(), message.size(), key.key.data()) == 0;
}

}  // namespace

Status verify_minisign(std::span<const std::uint8_t> data, std::string_view pubkey, std::string_view signature) {
  // A negative result is the only failure; a repeated call returns 1, so calling this for each
  // verification is fine.
  if (sodium_init() < 0) return Error{"the signature library could not be initialised"};
  auto key_text = decode_file_text(pubkey);
  if (!key_text) return Error{key_text.error()};
  auto key = parse_public_key(key_text.value());
  if (!key) return Error{key.error()};
  auto sig_text = decode_file_text(signature);
  if (!sig_text) return Error{sig_text.error()};
  auto sig = parse_signature(sig_text.value());
  if (!sig) return Error{sig.error()};
  const SignatureFile& file = sig.value();

  // Gives a clearer error than a failed signature would; a matching id proves nothing without the
  // checks below.
  if (file.key_id != key.value().key_id)
    return Error{"The signature was created with a different key than the one provided"};

  constexpr std::string_view kFailed = "The signature verification failed";
  if (file.prehashed) {
    // The digest takes the full 64 bytes, as prehashed signatures are made over that length; a
    // shorter one would not verify.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest;
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    if (!verify_detached(digest, file.signature, key.value())) return Error{std::string(kFailed)};
  } else if (!verify_detached(data, file.signature, key.value())) {
    return Error{std::string(kFailed)};
  }

  // The message is the 64 signature bytes followed by the comment text. Without this check an
  // altered comment would go unnoticed, since the first signature covers only the data.
  std::vector<std::uint8_t> global_message(file.signature.begin(), file.signature.end());
  global_message.insert(global_message.end(), file.trusted_comment.begin(), file.trusted_comment.end());
  if (!verify_detached(global_message, file.global_signature, key.value())) return Error{std::string(kFailed)};
  return ok_status();
}

}  // namespace qel::updater
