/*
 * Computes CRC-32 either in one call or block by block, carrying the unfinished register in _hash
 * between Update calls until Complete inverts it.
 */
#include "shell/assets/Crc32.h"

#include <libdeflate.h>

namespace shell {
namespace {

// Each entry is the effect of one byte on the register, worked out bit by bit. For i = 128, seven
// shifts give 1 and the eighth gives the polynomial itself.
std::array<std::uint32_t, 256> buildTable(std::uint32_t polynomial) {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t entry = i;
    for (int bit = 0; bit < 8; ++bit) entry = (entry & 1u) ? (entry >> 1) ^ polynomial : entry >> 1;
    table[i] = entry;
  }
  return table;
}

}  // namespace

Crc32::Crc32() : Crc32(DefaultPolynomial, DefaultSeed) {}

Crc32::Crc32(std::uint32_t polynomial, std::uint32_t seed)
    : _usesDefaultPolynomial(polynomial == DefaultPolynomial), _seed(seed), _hash(seed) {
  if (!_usesDefaultPolynomial) _table = buildTable(polynomial);
}

void Crc32::Update(std::span<const std::uint8_t> bytes) { Update(bytes.data(), bytes.size()); }

void Crc32::Update(const void* data, std::size_t size) {
  // An empty span may hold a null pointer, for which libdeflate returns its initial value, losing
  // the running one.
  if (size == 0) return;
  if (_usesDefaultPolynomial) {
    // libdeflate takes and returns the finished value (register XOR 0xFFFFFFFF), so any seed maps onto it.
    _hash = ~libdeflate_crc32(~_hash, data, size);
    return;
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint32_t crc = _hash;
  for (std::size_t i = 0; i < size; ++i) crc = _table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
  _hash = crc;
}

std::uint32_t Crc32::Complete() {
  // An empty run with the default seed gives 0.
  _hashResult = _hash ^ 0xFFFFFFFFu;
  _hash = _seed;
  return _hashResult;
}

// A result of 0x12345678 gives 12 34 56 78; before the first Complete all four bytes are zero.
std::array<std::uint8_t, 4> Crc32::GetHashBytes() const {
  return {static_cast<std::uint8_t>(_hashResult >> 24), static_cast<std::uint8_t>(_hashResult >> 16),
          static_cast<std::uint8_t>(_hashResult >> 8), static_cast<std::uint8_t>(_hashResult)};
}

std::uint32_t Crc32::Compute(std::span<const std::uint8_t> bytes) {
  return libdeflate_crc32(0, bytes.data(), bytes.size());
}

std::uint32_t Crc32::Compute(std::string_view bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

}  // namespace shell
