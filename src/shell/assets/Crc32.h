#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

// CRC-32 as zlib computes it (reflected polynomial, seed 0xFFFFFFFF, final XOR 0xFFFFFFFF), fed in runs:
// a run starts at the seed, every Update adds a block, Complete stores the result and starts a new run.
// The default polynomial runs on libdeflate's accelerated code; any other one on a 256-entry table.
class Crc32 {
 public:
  static constexpr std::uint32_t DefaultPolynomial = 0xEDB88320u;
  static constexpr std::uint32_t DefaultSeed = 0xFFFFFFFFu;

  Crc32();
  Crc32(std::uint32_t polynomial, std::uint32_t seed);

  void Update(std::span<const std::uint8_t> bytes);
  void Update(const void* data, std::size_t size);
  // Ends the run: the final value becomes the hash result and the running value goes back to the seed.
  std::uint32_t Complete();

  std::uint32_t GetHashResult() const { return _hashResult; }
  // The hash result as 4 bytes, most significant first.
  std::array<std::uint8_t, 4> GetHashBytes() const;

  // CRC-32 of a whole byte array with the default polynomial and seed.
  static std::uint32_t Compute(std::span<const std::uint8_t> bytes);
  static std::uint32_t Compute(std::string_view bytes);

 private:
  bool _usesDefaultPolynomial;
  std::uint32_t _seed;
  std::array<std::uint32_t, 256> _table{};  // filled only for a polynomial other than the default
  std::uint32_t _hash;
  std::uint32_t _hashResult = 0;
};

}  // namespace shell
