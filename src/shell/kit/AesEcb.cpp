/*
 * Encrypts or decrypts a whole byte string in one call. Both public functions go through run,
 * which checks the key and the length before OpenSSL sees them, then initialises, updates and
 * finishes a context that lives for that call alone.
 */
#include "shell/kit/AesEcb.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace shell {
namespace {

// Lets unique_ptr free the context on each early return.
struct ContextFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Null for other lengths, which run reports as an error.
const EVP_CIPHER* cipherFor(std::string_view key) {
  switch (key.size()) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

void fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
}

std::optional<std::string> run(std::string_view in, std::string_view key, bool encrypting, std::string* error) {
  const EVP_CIPHER* cipher = cipherFor(key);
  if (!cipher) {
    fail(error, "the key is " + std::to_string(key.size()) + " bytes long; AES takes 16, 24 or 32");
    return std::nullopt;
  }
  // OpenSSL counts in int. Keeping 16 bytes back leaves room for the padding block, so n + last
  // cannot overflow.
  if (in.size() > static_cast<size_t>(INT_MAX) - 16) {
    fail(error, "the text is too long");
    return std::nullopt;
  }
  std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, nullptr, encrypting ? 1 : 0) != 1) {
    fail(error, "the cipher is not available");
    return std::nullopt;
  }
  // Padding adds 1 to 16 bytes: 5 bytes of text become 16, and 16 become 32.
  std::string out(in.size() + 16, '\0');
  int n = 0;
  int last = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), o + n, &last) != 1) {
    fail(error, encrypting ? "encryption failed" : "bad padding or a length that is not whole blocks");
    return std::nullopt;
  }
  // Cuts the spare room off, using the lengths OpenSSL reported.
  out.resize(static_cast<size_t>(n + last));
  return out;
}

}  // namespace

std::optional<std::string> AesEcb::encrypt(std::string_view plain, std::string_view key, std::string* error) {
  return run(plain, key, true, error);
}

std::optional<std::string> AesEcb::decrypt(std::string_view cipher, std::string_view key, std::string* error) {
  return run(cipher, key, false, error);
}

}  // namespace shell
