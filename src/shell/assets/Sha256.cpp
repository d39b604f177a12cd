/*
 * Computes SHA-256 through OpenSSL's EVP interface, over bytes in memory or a file read block by
 * block, and writes the digest with hexDigest. The context is owned by a unique_ptr, so early
 * returns release it as well.
 */
#include "shell/assets/Sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "shell/assets/HexDigest.h"

namespace shell {
namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string finish(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Sets size to 32 for SHA-256, which gives 64 digits; the context must be initialised again
  // before further use.
  EVP_DigestFinal_ex(context, digest, &size);
  return hexDigest(digest, size);
}

}  // namespace

std::string Sha256::Hex(std::string_view bytes) {
  Context context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
  EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
  return finish(context.get());
}

std::optional<std::string> Sha256::OfFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Context context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
  // One mebibyte on the heap, reused for each read, so memory use does not grow with the file.
  std::vector<char> block(size_t{1} << 20);
  while (true) {
    ssize_t got = ::read(fd, block.data(), block.size());
    // A signal interrupted the read before any data came; it is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    // End of file. An empty file arrives here at once and gets the digest of empty input.
    if (got == 0) break;
    EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(got));
  }
  ::close(fd);
  return finish(context.get());
}

// Upper-case digits are refused, so digests can be compared as plain text.
bool Sha256::IsDigest(std::string_view text) {
  if (text.size() != kHexLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace shell
