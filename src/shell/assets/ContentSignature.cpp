/*
 * Makes Ed25519 keys, signs content and checks signatures, using OpenSSL for the cryptography and
 * RapidJSON for the signature file. Sign and Verify meet in message(), which builds the exact
 * bytes that are signed, so a change there makes existing signatures fail. Keys pass between the
 * methods as text or raw bytes: GenerateKeyPair writes the forms that Sign and ParsePublicKey
 * read, and ParsePublicKey yields the raw bytes that Verify takes. Failures come back as an empty
 * optional with the error text set. No state is kept between calls.
 */
#include "shell/assets/ContentSignature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fmt/format.h>

#include <memory>

namespace shell {
namespace {

// Part of every signed message, so a signature that the same key made over other data does not
// pass as one for content. Changing a single character invalidates the signatures already
// published.
constexpr std::string_view kLabel = "gameshell signed content 1\n";
constexpr size_t kRawKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Reports the oldest queued OpenSSL error and empties the queue, so that a later failure does not
// report a leftover. With nothing queued, the text is `what` alone.
std::string opensslError(const char* what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return what;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return fmt::format("{0}: {1}", what, text);
}

// For the name "a.json", the time 5 and the bytes "xy" the result is the label followed by
// "a.json\n5\nxy". The 2 in the reserved size stands for the two line breaks.
std::string message(std::string_view fileName, int64_t signedAt, std::string_view bytes) {
  std::string text;
  const std::string stamp = std::to_string(signedAt);
  text.reserve(kLabel.size() + fileName.size() + stamp.size() + 2 + bytes.size());
  text.append(kLabel).append(fileName).append("\n").append(stamp).append("\n").append(bytes);
  return text;
}

std::string base64(std::string_view bytes) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock appends: 32 bytes need 4 * 11 + 1 = 45. The resize below drops the NUL and
  // leaves 44.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Exactly `expected` bytes, or none.
std::optional<std::string> unbase64(std::string_view text, size_t expected) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  // The upper bound limits the buffer before anything is decoded: 44 characters for a 32-byte key,
  // 88 for a 64-byte signature.
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4 * ((expected + 2) / 3)) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes. A key's 44 characters give 33 bytes,
  // less one for "="; a signature's 88 give 66, less two for "==".
  size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  out.resize(static_cast<size_t>(n) - padding);
  // The length bound alone is not enough: 44 characters without "=" decode to 33 bytes and are
  // refused here.
  if (out.size() != expected) return std::nullopt;
  return out;
}

// Returns an empty string on failure, which GenerateKeyPair tests for. No cipher is passed, so the
// private key is written unencrypted.
std::string pemOf(EVP_PKEY* key, bool privatePart) {
  Bio bio(BIO_new(BIO_s_mem()), BIO_free);
  const int ok = privatePart ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                             : PEM_write_bio_PUBKEY(bio.get(), key);
  if (ok != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The data belongs to the BIO and goes with it, so it is copied out before the function returns.
  return std::string(data, static_cast<size_t>(size));
}

}  // namespace

std::optional<ContentSignature::KeyPair> ContentSignature::GenerateKeyPair(std::string& error) {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
  if (!key) {
    error = opensslError("cannot make an Ed25519 key");
    return std::nullopt;
  }
  // The Base64 form is left empty here and filled in once the raw key has been read.
  KeyPair pair{pemOf(key.get(), true), pemOf(key.get(), false), {}};
  std::string raw(kRawKeyBytes, '\0');
  // Goes in as the room in the buffer and comes back as the number of bytes written.
  size_t size = raw.size();
  if (pair.privatePem.empty() || pair.publicPem.empty() ||
      EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &size) != 1) {
    error = opensslError("cannot write the key pair");
    return std::nullopt;
  }
  pair.publicBase64 = base64(raw);
  return pair;
}

std::optional<std::string> ContentSignature::Sign(std::string_view privateKeyPem, std::string_view fileName,
                                                  std::string_view bytes, int64_t signedAt, std::string& error) {
  // The BIO reads the caller's text in place, and the explicit length means that the view need not
  // end in a NUL.
  Bio bio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), BIO_free);
  Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  // PEM can hold other kinds of private key, such as RSA; those are refused as well.
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) {
    ERR_clear_error();
    error = "the key file does not hold an Ed25519 private key (PEM)";
    return std::nullopt;
  }
  const std::string signed_ = message(fileName, signedAt, bytes);
  DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::string signature(kSignatureBytes, '\0');
  size_t size = signature.size();
  // Ed25519 does its own hashing, so the digest argument must be null, and the message has to be
  // passed whole in one EVP_DigestSign call.
  if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(signed_.data()), signed_.size()) != 1) {
    error = opensslError("cannot sign");
    return std::nullopt;
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("signedAt");
  writer.Int64(signedAt);
  writer.Key("signature");
  const std::string encoded = base64(signature);
  writer.String(encoded.data(), static_cast<rapidjson::SizeType>(encoded.size()));
  writer.EndObject();
  // The closing line break is whitespace to the JSON parser in Verify.
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// The form is chosen by looking for a PEM header anywhere in the text, so lines before the block
// do not matter. Both forms end as the same 32 raw bytes.
std::optional<std::string> ContentSignature::ParsePublicKey(std::string_view text, std::string& error) {
  if (text.find("-----BEGIN") != std::string_view::npos) {
    Bio bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free);
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::string raw(kRawKeyBytes, '\0');
    size_t size = raw.size();
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519 ||
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &size) != 1 ||
        size != kRawKeyBytes) {
      ERR_clear_error();
      error = "not an Ed25519 public key (PEM)";
      return std::nullopt;
    }
    return raw;
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  auto raw = unbase64(text, kRawKeyBytes);
  if (!raw) error = "not an Ed25519 public key (PEM, or 32 bytes in Base64)";
  return raw;
}

// Goes from cheap checks to costly ones: size, JSON shape, signature length, then the
// cryptography. The time is returned without being judged, so how old a signature may be is for
// the caller to decide.
std::optional<int64_t> ContentSignature::Verify(const std::vector<std::string>& publicKeys, std::string_view fileName,
                                                std::string_view bytes, std::string_view signatureFile,
                                                std::string& error) {
  if (signatureFile.size() > kMaxFileBytes) {
    error = "the signature file is too long";
    return std::nullopt;
  }
  rapidjson::Document document;
  // The iterative parser keeps its state on the heap, so deeply nested input does not use up the
  // call stack.
  document.Parse<rapidjson::kParseIterativeFlag>(signatureFile.data(), signatureFile.size());
  if (document.HasParseError() || !document.IsObject()) {
    error = "the signature file is not a JSON object";
    return std::nullopt;
  }
  auto stamp = document.FindMember("signedAt");
  auto text = document.FindMember("signature");
  // IsInt64 turns away fractions, quoted numbers and values beyond 64 bits.
  if (stamp == document.MemberEnd() || !stamp->value.IsInt64() || text == document.MemberEnd() ||
      !text->value.IsString()) {
    error = "the signature file lacks \"signedAt\" (an integer) or \"signature\" (a string)";
    return std::nullopt;
  }
  auto signature = unbase64({text->value.GetString(), text->value.GetStringLength()}, kSignatureBytes);
  if (!signature) {
    error = "the signature is not 64 bytes in Base64";
    return std::nullopt;
  }
  // This time is only a claim until a key matches. It is part of the message rebuilt below, so an
  // altered value makes the verification fail.
  const int64_t signedAt = stamp->value.GetInt64();
  const std::string signed_ = message(fileName, signedAt, bytes);
  for (const auto& raw : publicKeys) {
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw.data()),
                                        raw.size()),
            EVP_PKEY_free);
    // OpenSSL gives no key for raw bytes of the wrong length; such an entry is skipped and the
    // remaining keys still get their turn.
    if (!key) continue;
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Both calls must return exactly 1. A mismatch gives 0 and some errors give a negative number,
    // which a plain truth test would take for success.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                         reinterpret_cast<const unsigned char*>(signed_.data()), signed_.size()) == 1)
      return signedAt;
  }
  // Each key that did not match may have queued errors, which would otherwise turn up in a later
  // opensslError.
  ERR_clear_error();
  error = publicKeys.empty() ? "no trusted key is set" : "the signature was not made by a trusted key";
  return std::nullopt;
}

}  // namespace shell
