/*
 * Compares the CRC-32 class with known values, both through the one-call Compute and through runs
 * of Update ended by Complete. Complete returns the result and puts the object back to its seed,
 * so one object can serve several runs.
 */
#include "shell/assets/Crc32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace shell {
namespace {

// The span points into the caller's text and copies nothing, so the text must outlive it; the
// string literals used here do.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, MatchesZlibOnKnownVectors) {
  EXPECT_EQ(Crc32::Compute(std::string_view("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32::Compute(std::string_view("")), 0u);
  EXPECT_EQ(Crc32::Compute(std::string_view("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

TEST(Crc32, RunsRestartFromTheSeedAndGiveBigEndianBytes) {
  Crc32 crc;
  crc.Update(bytesOf("1234"));
  // An empty update in the middle of a run must leave the running value unchanged.
  crc.Update(bytesOf(""));
  crc.Update(bytesOf("56789"));
  EXPECT_EQ(crc.Complete(), 0xCBF43926u);
  EXPECT_EQ(crc.GetHashResult(), 0xCBF43926u);
  // The highest byte comes first, whatever the byte order of the machine.
  EXPECT_EQ(crc.GetHashBytes(), (std::array<std::uint8_t, 4>{0xCB, 0xF4, 0x39, 0x26}));

  crc.Update(bytesOf("123456789"));
  EXPECT_EQ(crc.Complete(), 0xCBF43926u) << "a second run must not continue from the first";
  EXPECT_EQ(crc.Complete(), 0u) << "an empty run";
}

TEST(Crc32, OtherPolynomialsAndSeedsUseTheirOwnTable) {
  // Split input checks that the running value carries over between updates with a non-default
  // table too.
  Crc32 castagnoli(0x82F63B78u, Crc32::DefaultSeed);
  castagnoli.Update(bytesOf("12345"));
  castagnoli.Update(bytesOf("6789"));
  EXPECT_EQ(castagnoli.Complete(), 0xE3069283u);

  // Reference values from a plain table implementation.
  Crc32 zeroSeed(Crc32::DefaultPolynomial, 0);
  zeroSeed.Update(bytesOf("123456789"));
  EXPECT_EQ(zeroSeed.Complete(), 0xD202D277u);
  Crc32 otherSeed(Crc32::DefaultPolynomial, 0x12345678u);
  otherSeed.Update(bytesOf("1234"));
  otherSeed.Update(bytesOf("56789"));
  EXPECT_EQ(otherSeed.Complete(), 0x18026B2Au);
}

}  // namespace
}  // namespace shell
