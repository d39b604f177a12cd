/*
 * Tests JPEG encoding and decoding, the decoder that accepts both PNG and JPEG, and JPEG entries
 * in bundles. Single-colour images made by flatJpeg are the input, so a decoded pixel can be
 * compared with a known colour despite the lossy format. Bad input is made by cutting or patching
 * such an image, and each refusal must give its reason.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/ImageDecoder.h"
#include "platform/assets/JpegDecoder.h"
#include "platform/assets/JpegEncoder.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

std::string flatJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b, int quality = 90) {
  std::vector<uint8_t> rgba;
  // Alpha is 128 because JPEG has no alpha channel: a decoded 255 then shows that the value was
  // not carried through.
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 128});
  return *engine::JpegEncoder::encode(w, h, rgba.data(), quality, nullptr);
}

TEST(Jpeg, RoundTripsWithinJpegsLossAndAlphaBecomesOpaque) {
  std::string error;
  auto image = engine::JpegDecoder::decode(flatJpeg(17, 9, 200, 40, 90), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 17);
  EXPECT_EQ(image->height, 9);
  // Pixel (8, 4) is the centre. The size 17 x 9 is no multiple of 8, so the image also has partly
  // filled blocks at its edges.
  const uint8_t* p = image->rgba.data() + (4 * 17 + 8) * 4;
  EXPECT_NEAR(p[0], 200, 4);
  EXPECT_NEAR(p[1], 40, 4);
  EXPECT_NEAR(p[2], 90, 4);
  EXPECT_EQ(p[3], 255);
}

TEST(Jpeg, BadInputIsRefusedAndTheNextImageStillDecodes) {
  const std::string good = flatJpeg(8, 8, 10, 20, 30);
  const std::string truncated = good.substr(0, good.size() / 2);
  std::string bomb = flatJpeg(8, 8, 0, 0, 0);
  // The frame header's height and width (after FFC0, length, precision): 65000 x 65000.
  size_t sof = bomb.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // 65000 is 0xFDE8, high byte first. The file stays tiny but announces about 16.9 billion bytes
  // of RGBA.
  bomb[sof + 5] = bomb[sof + 7] = '\xfd';
  bomb[sof + 6] = bomb[sof + 8] = '\xe8';
  const std::pair<std::string, const char*> cases[] = {
      {"", "not a JPEG"},
      {"\xff\xd8", "not a JPEG"},
      {"\x89PNG\r\n\x1a\n", "not a JPEG"},
      {std::string("\xff\xd8\xff garbage", 11), "damaged JPEG"},
      {truncated, "damaged JPEG"},
      {bomb, "too large"},
  };
  for (const auto& [bytes, why] : cases) {
    std::string error;
    EXPECT_FALSE(engine::JpegDecoder::decode(bytes, &error)) << why;
    EXPECT_NE(error.find(why), std::string::npos) << error;
    // Decoding a good image after each failure shows that no state from the failed one is left
    // behind.
    auto after = engine::JpegDecoder::decode(good, &error);
    EXPECT_TRUE(after) << "after " << why << ": " << error;
  }
  std::string error;
  // The last argument caps the decoded bytes: 8 x 8 x 4 is 256, so a cap of 255 is one too few.
  EXPECT_FALSE(engine::JpegDecoder::decode(good, &error, 8 * 8 * 4 - 1));
  EXPECT_FALSE(engine::JpegEncoder::encode(0, 5, nullptr, 75, &error));
  EXPECT_FALSE(engine::ImageDecoder::decode("GIF89a", &error));
  EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos);
  EXPECT_TRUE(engine::ImageDecoder::decode(assettest::makePng(2, 2), &error));
  EXPECT_FALSE(engine::ImageDecoder::decode(assettest::makePng(64, 64), &error, 64 * 64 * 4 - 1));
}

TEST(Jpeg, BundlesHoldJpegTexturesAndSprites) {
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  auto file = assettest::writeBundle(dir, "photos", {{"assets/bundledres/imagev1/photo.jpg", flatJpeg(6, 4, 0, 0, 250)},
                                                     {"assets/bundledres/imagev1/b.jpeg", flatJpeg(2, 2, 9, 9, 9)},
                                                     {"assets/bundledres/imagev1/bad.jpg", "\xff\xd8\xff nope"}});
  auto bundle = engine::AssetBundle::LoadFromFile(file.path, file.offset);
  ASSERT_TRUE(bundle);
  auto texture = bundle->LoadAsset<engine::Texture2D>("imagev1/photo.jpg");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 6);
  // Blue is in bits 8 to 15 of 0xRRGGBBAA, so 250 reads as 0xFA00 and the bound leaves room for
  // loss.
  EXPECT_GT(texture->pixel(3, 2) & 0xff00u, 0xe000u);
  auto sprite = bundle->LoadAsset<engine::Sprite>("imagev1/b.jpeg");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect(), (engine::Sprite::Rect{0, 0, 2, 2}));
  // One damaged image fails by itself, without stopping the bundle from opening or the other
  // entries from loading.
  EXPECT_FALSE(bundle->LoadAsset("imagev1/bad.jpg"));
  EXPECT_TRUE(log.containsError("damaged JPEG"));
}

}  // namespace
