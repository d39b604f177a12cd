// The kit's heavy operations against the libraries they stand on, doing the same work the same way:
// JPEG encoding of a 1080x1920 texture against libturbojpeg called directly (a reused handle, 4:2:0,
// quality 75), AES-256 of 1 MB of text to Base64 against OpenSSL's EVP calls, and the display length of
// 1 MB of mixed text against a plain UTF-8 walk. Prints each pair's ratio (min/median/max over rounds
// that alternate the two).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/assets/JpegEncoder.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"
#include "shell/kit/GKit.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;
const std::string kKey = "0123456789abcdef0123456789abcdef";

// A picture with gradients, edges and noise, so the encoder does the work a screenshot gives it.
const engine::Texture2D& picture() {
  static engine::Texture2D t = [] {
    engine::Texture2D tex("bench", kWidth, kHeight);
    std::mt19937 rng(7);
    auto& px = tex.mutablePixels();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = px.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
        int band = (x / 120 + y / 160) % 2;
        p[0] = static_cast<uint8_t>((x * 255 / kWidth + (rng() & 15)) & 255);
        p[1] = static_cast<uint8_t>((y * 255 / kHeight) ^ (band * 90));
        p[2] = static_cast<uint8_t>(band ? 220 : 30 + (rng() & 31));
        p[3] = 255;
      }
    return tex;
  }();
  return t;
}

// 1 MB of Latin, Chinese and emoji text.
const std::string& mixedText() {
  static std::string text = [] {
    const std::string pieces[] = {"Hello, player! ", "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c", "\xf0\x9f\x98\x80",
                                  "caf\xc3\xa9 ", "12345 "};
    std::string out;
    for (size_t i = 0; out.size() < (1u << 20); ++i) out += pieces[i % 5];
    return out;
  }();
  return text;
}

const std::string& plainText() {
  static std::string text = mixedText();
  return text;
}

size_t kitJpeg() {
  return engine::JpegEncoder::encode(picture(), 75, nullptr)->size();
}

size_t directJpeg() {
  static tjhandle h = tjInitCompress();
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  tjCompress2(h, picture().pixels().data(), kWidth, 0, kHeight, TJPF_RGBA, &buffer, &size, TJSAMP_420, 75, 0);
  tjFree(buffer);
  return size;
}

size_t kitAes() { return shell::GKit::EncryptText(plainText(), kKey, nullptr)->size(); }

size_t directAes() {
  const std::string& in = plainText();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kKey.data()), nullptr);
  std::string cipher(in.size() + 16, '\0');
  int n = 0, last = 0;
  auto* out = reinterpret_cast<unsigned char*>(cipher.data());
  EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  EVP_EncryptFinal_ex(ctx, out + n, &last);
  EVP_CIPHER_CTX_free(ctx);
  std::string text(4 * ((static_cast<size_t>(n + last) + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), out, n + last);
  return static_cast<size_t>(written);
}

size_t kitLength() { return static_cast<size_t>(shell::GKit::GetStringLength(mixedText())); }

// The plain walk: the sequence length from each lead byte, weight 1, 2 or 4 by the same rule.
size_t utf8Walk() {
  const std::string& s = mixedText();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t total = 0;
  for (size_t i = 0, n = s.size(); i < n;) {
    unsigned char b = p[i];
    if (b < 0x80) {
      total += 1, i += 1;
    } else if (b < 0xE0) {
      total += 2, i += 2;
    } else if (b < 0xF0) {
      total += 2, i += 3;
    } else {
      total += 4, i += 4;
    }
  }
  return total;
}

void run(benchmark::State& state, size_t (*work)(), int64_t bytes) {
  for (auto _ : state) benchmark::DoNotOptimize(work());
  state.SetBytesProcessed(state.iterations() * bytes);
}

double secondsOf(size_t (*work)(), int times) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) benchmark::DoNotOptimize(work());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

// Alternates the two in rounds so that both see the same machine; the ratio is ours over theirs.
void compare(const char* what, size_t (*ours)(), size_t (*theirs)(), int perRound, const char* goal) {
  std::vector<double> ratios, mine, rival;
  for (int round = 0; round < 15; ++round) {
    double a = secondsOf(ours, perRound), b = secondsOf(theirs, perRound);
    mine.push_back(a), rival.push_back(b), ratios.push_back(a / b);
  }
  auto stats = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return std::array<double, 3>{v.front(), v[v.size() / 2], v.back()};
  };
  auto r = stats(ratios), m = stats(mine), t = stats(rival);
  std::printf("%s: ratio min %.3f / median %.3f / max %.3f (%s); ours median %.3f ms, rival median %.3f ms\n", what,
              r[0], r[1], r[2], goal, m[1] * 1e3, t[1] * 1e3);
  (void)m, (void)t;
}

}  // namespace

BENCHMARK_CAPTURE(run, JpegEncode_GKit, &kitJpeg, int64_t{kWidth} * kHeight * 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, JpegEncode_libturbojpeg, &directJpeg, int64_t{kWidth} * kHeight * 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, Aes256_GKit, &kitAes, int64_t{1} << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, Aes256_OpenSSL, &directAes, int64_t{1} << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, GetStringLength_GKit, &kitLength, int64_t{1} << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(run, GetStringLength_Utf8Walk, &utf8Walk, int64_t{1} << 20)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  engine::Debug::setConsoleOutput(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nside by side, 15 alternating rounds:\n");
  compare("JPEG 1080x1920 q75, GKit / libturbojpeg", &kitJpeg, &directJpeg, 5, "goal <= 1.1");
  compare("AES-256 1 MB to Base64, GKit / OpenSSL", &kitAes, &directAes, 10, "same work");
  compare("GetStringLength 1 MB mixed, GKit / UTF-8 walk", &kitLength, &utf8Walk, 50, "same work");
  benchmark::Shutdown();
  return 0;
}
