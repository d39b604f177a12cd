/*
 * Packs small bundles into a temporary folder, opens them and checks what loading by entry name
 * gives: images, sounds, JSON documents and the references between them, background loads and the
 * shared cache. Most tests start with open(), which writes the entries and loads the result. A
 * failed load returns none, so the reason is checked through the captured log. Loaded objects are
 * shared through AssetCache, which is why many checks compare pointers; the cache and the
 * registered types are process-wide, so they outlive a single test.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetCache.h"
#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/AssetTypes.h"
#include "platform/assets/AudioClip.h"
#include "platform/assets/Material.h"
#include "platform/assets/ScriptableAsset.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/TextAsset.h"
#include "platform/assets/Texture2D.h"
#include "support/LogCapture.h"

namespace {

using assettest::drainUntil;
using assettest::makePng;
using assettest::writeBundle;
using engine::AssetBundle;

class AssetLoad : public ::testing::Test {
 protected:
  std::shared_ptr<AssetBundle> open(const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& entries) {
    auto file = writeBundle(dir_, name, entries);
    // The writer reports where in the file the bundle begins, and loading must start at that
    // offset.
    auto bundle = AssetBundle::LoadFromFile(file.path, file.offset);
    // EXPECT and not ASSERT, because the fatal form returns without a value and so needs a void
    // function.
    EXPECT_TRUE(bundle);
    return bundle;
  }

  testsupport::TempDir dir_;
  testsupport::LogCapture log_;
};

TEST_F(AssetLoad, DecodesPngIntoTexture) {
  auto bundle = open("images", {{"assets/bundledres/imagev1/icon.png", makePng(3, 2)}});
  auto texture = bundle->LoadAsset<engine::Texture2D>("assets/bundledres/imagev1/icon.png");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name(), "icon");
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  // Four bytes per pixel: 3 * 2 * 4 = 24.
  EXPECT_EQ(texture->pixels().size(), 3u * 2 * 4);
  EXPECT_EQ(texture->pixel(2, 1), 0x020180FFu);
  // Leaving out the type accepts whatever the entry holds, and finds the object that the typed
  // load put in the cache.
  EXPECT_EQ(bundle->LoadAsset("assets/bundledres/imagev1/icon.png"), texture);  // same object while loaded
}

TEST_F(AssetLoad, PngAsSpriteCoversTheWholeImageAndSharesTheTexture) {
  auto bundle = open("images", {{"assets/bundledres/imagev1/icon.png", makePng(4, 6)}});
  auto sprite = bundle->LoadAsset<engine::Sprite>("assets/bundledres/imagev1/icon.png");
  ASSERT_TRUE(sprite);
  // A plain PNG has no rectangle of its own, so the sprite takes the whole 4x6 image. The pivot is
  // a fraction of the rectangle, here its centre.
  EXPECT_EQ(sprite->rect(), (engine::Sprite::Rect{0, 0, 4, 6}));
  EXPECT_EQ(sprite->pivot(), glm::vec2(0.5f, 0.5f));
  // One entry can be loaded as two types; the sprite and the texture are separate objects, and
  // both requests end at the same texture.
  EXPECT_EQ(sprite->texture(), bundle->LoadAsset<engine::Texture2D>("assets/bundledres/imagev1/icon.png"));
}

TEST_F(AssetLoad, ReadsWavLengthWithLibsndfile) {
  auto bundle =
      open("sounds", {{"assets/bundledres/sound/hit.wav", assettest::makeWav(dir_.path(), 22050, 44100, 2)}});
  auto clip = bundle->LoadAsset<engine::AudioClip>("assets/bundledres/sound/hit.wav");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 44100);
  // Samples are counted per channel: 22050, not 44100 for the two channels. At 44100 per second
  // that gives the length of 0.5 s above.
  EXPECT_EQ(clip->samples(), 22050);
}

TEST_F(AssetLoad, WrongTypeMissingAndBrokenEntriesGiveNoneWithAReason) {
  // Entries that fail in different ways. bad.png starts with the correct PNG signature, so it is
  // taken for a PNG and fails in decoding, while a.txt and m.mat are intact and fail only when
  // asked for as another type.
  auto bundle = open("mixed", {
                                  {"assets/bundledres/a.txt", "text"},
                                  {"assets/bundledres/bad.png", "\x89PNG\r\n\x1a\n garbage"},
                                  {"assets/bundledres/bad.wav", "RIFF nonsense"},
                                  {"assets/bundledres/m.mat", R"({"type":"Material","shader":"UI/Default"})"},
                                  {"assets/bundledres/broken.prefab", "{ not json"},
                                  {"assets/bundledres/untyped.asset", R"({"a":1})"},
                                  {"assets/bundledres/alien.asset", R"({"type":"Spaceship"})"},
                                  {"assets/bundledres/s.scene", R"({"type":"Scene"})"},
                              });
  struct Case {
    std::string name, type, message;
  };
  // An empty type places no demand on the result, so those rows fail because of the entry itself.
  std::vector<Case> cases = {
      {"assets/bundledres/a.txt", "Texture2D", "is of type TextAsset, not Texture2D"},
      {"assets/bundledres/a.txt", "Sprite", "is of type TextAsset, not Sprite"},
      {"assets/bundledres/m.mat", "Sprite", "is of type Material, not Sprite"},
      {"assets/bundledres/none.txt", "", "has no asset assets/bundledres/none.txt"},
      {"assets/bundledres/a.txt", "NoSuchType", "unknown asset type NoSuchType"},
      {"assets/bundledres/bad.png", "", "damaged PNG image"},
      {"assets/bundledres/bad.wav", "", "not a readable audio file"},
      {"assets/bundledres/broken.prefab", "", "not a JSON document"},
      {"assets/bundledres/untyped.asset", "", "has no \"type\""},
      {"assets/bundledres/alien.asset", "", "has the unknown type Spaceship"},
      {"assets/bundledres/s.scene", "", "is a scene"},
  };
  for (const auto& c : cases) {
    // Cleared each round, so the message has to come from this load and not from an earlier one.
    log_.clear();
    EXPECT_FALSE(bundle->LoadAsset(c.name, c.type)) << c.name;
    EXPECT_TRUE(log_.containsError(c.message)) << c.name << " as " << c.type;
  }
  // A wrong-type ask does not spoil the asset for the right one, cached or not.
  EXPECT_TRUE(bundle->LoadAsset<engine::Material>("assets/bundledres/m.mat"));
  // The material is in the cache by now, so this checks that the type is compared for cached
  // objects too.
  EXPECT_FALSE(bundle->LoadAsset<engine::Sprite>("assets/bundledres/m.mat"));
  // Asking by a base type is enough: a Material is also an Object.
  EXPECT_TRUE(bundle->LoadAsset("assets/bundledres/m.mat", "Object"));
}

TEST_F(AssetLoad, SpriteMaterialAndConfigDocumentsResolveTheirReferences) {
  // Must come before the load: a document whose type is not registered is refused, as Spaceship is
  // in the test above.
  engine::AssetTypes::addConfigType("BulletConfig");
  // A reference is an object with "$asset", a path that may leave out assets/bundledres/ and
  // differ in letter case, as ImageV1/Sheet.png does. An added "$type" chooses what to load the
  // entry as; hitIcon uses it to get a Sprite from a PNG.
  auto bundle = open(
      "docs",
      {
          {"assets/bundledres/imagev1/sheet.png", makePng(16, 8)},
          {"assets/bundledres/imagev1/btn.sprite",
           R"({"type":"Sprite","texture":{"$asset":"imagev1/sheet.png"},"rect":[8,0,8,4],"pivot":[0,1]})"},
          {"assets/bundledres/materials/ui_gray.mat",
           R"({"type":"Material","shader":"UI/Gray","properties":{"_Amount":0.25,"_Color":[1,0.5,0.5,1],
           "_MainTex":{"$asset":"ImageV1/Sheet.png"}}})"},
          {"assets/bundledres/configs/bullet.asset",
           R"({"type":"BulletConfig","speed":12.5,"label":"fire","waitHitOver":false,
           "hitIcon":{"$asset":"imagev1/sheet.png","$type":"Sprite"},"extra":[{"$asset":"imagev1/btn.sprite"}]})"},
      });
  auto sprite = bundle->LoadAsset<engine::Sprite>("assets/bundledres/imagev1/btn.sprite");
  ASSERT_TRUE(sprite);
  auto sheet = bundle->LoadAsset<engine::Texture2D>("assets/bundledres/imagev1/sheet.png");
  // The sprite was loaded first and brought its texture along; the direct load then returns that
  // same object instead of decoding again.
  EXPECT_EQ(sprite->texture(), sheet);
  EXPECT_EQ(sprite->rect(), (engine::Sprite::Rect{8, 0, 8, 4}));
  EXPECT_EQ(sprite->pivot(), glm::vec2(0, 1));

  auto material = bundle->LoadAsset<engine::Material>("assets/bundledres/materials/ui_gray.mat");
  ASSERT_TRUE(material);
  EXPECT_EQ(material->shaderName(), "UI/Gray");
  EXPECT_FLOAT_EQ(material->GetFloat("_Amount"), 0.25f);
  EXPECT_EQ(material->GetColor("_Color"), glm::vec4(1, 0.5f, 0.5f, 1));
  // The reference written with other capitals reaches the same texture object, so letter case does
  // not create a second copy.
  EXPECT_EQ(material->GetTexture("_MainTex"), sheet);
  EXPECT_FALSE(material->HasProperty("_Missing"));

  auto config = bundle->LoadAsset("assets/bundledres/configs/bullet.asset", "ScriptableAsset");
  auto bullet = std::dynamic_pointer_cast<engine::ScriptableAsset>(config);
  ASSERT_TRUE(bullet);
  EXPECT_EQ(bullet->typeName(), "BulletConfig");
  EXPECT_EQ(bullet->getNumber("speed"), 12.5);
  EXPECT_EQ(bullet->getString("label"), "fire");
  EXPECT_EQ(bullet->getBool("waitHitOver"), false);
  // The field exists but holds a number; a getter of another type gives none and does not convert
  // 12.5 to text.
  EXPECT_FALSE(bullet->getString("speed"));
  auto hitIcon = std::dynamic_pointer_cast<engine::Sprite>(bullet->reference("hitIcon"));
  ASSERT_TRUE(hitIcon);
  EXPECT_EQ(hitIcon->texture(), sheet);
  // Nested fields are reached by a JSON pointer: /extra/0 is the first element of the "extra"
  // array. It is the very sprite loaded earlier.
  EXPECT_EQ(bullet->reference("/extra/0"), sprite);
  // The config is one object whether asked for by its own type or by its base ScriptableAsset.
  EXPECT_EQ(bundle->LoadAsset("assets/bundledres/configs/bullet.asset", "BulletConfig"), config);
}

TEST_F(AssetLoad, BadDocumentsAreRefusedWithTheEntryNamed) {
  // In outside.sprite the rectangle starts at 2 and is 4 wide, so it ends at 6, beyond the 4
  // pixels of the sheet. The reference in wrongref.sprite does lead to an existing entry, but to a
  // config where a texture is needed.
  auto bundle = open(
      "bad",
      {
          {"assets/bundledres/sheet.png", makePng(4, 4)},
          {"assets/bundledres/outside.sprite",
           R"({"type":"Sprite","texture":{"$asset":"sheet.png"},"rect":[2,2,4,4]})"},
          {"assets/bundledres/dangling.sprite", R"({"type":"Sprite","texture":{"$asset":"nowhere.png"}})"},
          {"assets/bundledres/nothing.sprite", R"({"type":"Sprite"})"},
          {"assets/bundledres/wrongref.sprite", R"({"type":"Sprite","texture":{"$asset":"self.asset"}})"},
          {"assets/bundledres/self.asset", R"({"type":"ScriptableAsset","me":{"$asset":"self.asset"}})"},
          {"assets/bundledres/noshader.mat", R"({"type":"Material"})"},
      });
  struct Case {
    std::string name, message;
  };
  std::vector<Case> cases = {
      {"outside.sprite", "lies outside its 4x4 texture"},
      {"dangling.sprite", "references assets/bundledres/nowhere.png, which no loaded bundle holds"},
      {"nothing.sprite", "needs a \"texture\" or an \"atlas\""},
      {"wrongref.sprite", "is of type ScriptableAsset, not Texture2D"},
      {"noshader.mat", "needs a \"shader\""},
  };
  for (const auto& c : cases) {
    log_.clear();
    // The short name is enough here; the lookup adds assets/bundledres/ in front.
    EXPECT_FALSE(bundle->LoadAsset(c.name)) << c.name;
    EXPECT_TRUE(log_.containsError(c.message)) << c.name;
    // The error has to name the full entry path, so that a bad document can be found among many.
    EXPECT_TRUE(log_.containsError("assets/bundledres/" + c.name + ": ")) << c.name;
  }
  log_.clear();
  auto self = std::dynamic_pointer_cast<engine::ScriptableAsset>(bundle->LoadAsset("self.asset"));
  ASSERT_TRUE(self);  // a config loads; the reference to itself is refused
  // Unlike a sprite without its texture, a config stays usable: only the field with the refused
  // reference is empty.
  EXPECT_FALSE(self->reference("me"));
  EXPECT_TRUE(log_.containsError("references itself"));
}

TEST_F(AssetLoad, ReferencesResolveInOtherLoadedBundles) {
  // Has to stay loaded while the sprite is loaded, since references are searched only in bundles
  // that are loaded at that moment.
  auto shared = open("shared", {{"assets/bundledres/common/frame.png", makePng(2, 2)}});
  auto ui = open("ui", {{"assets/bundledres/ui/frame.sprite",
                         R"({"type":"Sprite","texture":{"$asset":"common/frame.png"}})"}});
  auto sprite = ui->LoadAsset<engine::Sprite>("ui/frame.sprite");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture(), shared->LoadAsset<engine::Texture2D>("common/frame.png"));
}

TEST_F(AssetLoad, AsyncLoadDecodesInTheBackgroundAndCompletesOnTheMainThread) {
  auto bundle = open("async", {
                                  {"assets/bundledres/sheet.png", makePng(8, 8)},
                                  {"assets/bundledres/a.sprite",
                                   R"({"type":"Sprite","texture":{"$asset":"sheet.png"},"rect":[0,0,4,4]})"},
                                  {"assets/bundledres/b.sprite",
                                   R"({"type":"Sprite","texture":{"$asset":"sheet.png"},"rect":[4,4,4,4]})"},
                              });
  // Both sprites need the same sheet and are requested before either is done, so their loads
  // overlap on one texture.
  auto a = bundle->LoadAssetAsync("assets/bundledres/a.sprite", "Sprite");
  auto b = bundle->LoadAssetAsync("assets/bundledres/b.sprite");
  auto missing = bundle->LoadAssetAsync("assets/bundledres/none.sprite");
  auto wrong = bundle->LoadAssetAsync("assets/bundledres/sheet.png", "AudioClip");
  // No step has run since the requests were made, so this holds however fast the background work
  // is.
  EXPECT_FALSE(a->isDone());
  EXPECT_FALSE(missing->isDone());  // even answers known at once arrive on a later step
  ASSERT_TRUE(drainUntil([&] { return a->isDone() && b->isDone() && missing->isDone() && wrong->isDone(); }));
  auto spriteA = a->assetAs<engine::Sprite>();
  auto spriteB = b->assetAs<engine::Sprite>();
  ASSERT_TRUE(spriteA && spriteB);
  // Overlapping loads must not each decode a sheet of their own.
  EXPECT_EQ(spriteA->texture(), spriteB->texture());  // one texture for both
  EXPECT_FALSE(missing->asset());
  EXPECT_FALSE(wrong->asset());
  EXPECT_TRUE(log_.containsError("is of type Texture2D, not AudioClip"));

  // The sprite is cached and still held by spriteA, yet the answer again needs a step, so callers
  // see one behaviour for cached and new assets.
  auto again = bundle->LoadAssetAsync("assets/bundledres/a.sprite");
  ASSERT_TRUE(drainUntil([&] { return again->isDone(); }));
  EXPECT_EQ(again->asset(), spriteA);
}

TEST_F(AssetLoad, AsyncLoadFromABundleUnloadedMeanwhileGivesNone) {
  auto bundle = open("gone", {{"assets/bundledres/a.txt", "A"}});
  auto request = bundle->LoadAssetAsync("assets/bundledres/a.txt");
  // No step runs between the request and this line, so the request is still open. It must finish
  // all the same, with none and an error, or code waiting on isDone() would never go on.
  bundle->Unload(true);
  ASSERT_TRUE(drainUntil([&] { return request->isDone(); }));
  EXPECT_FALSE(request->asset());
  EXPECT_TRUE(log_.containsError("unloaded before assets/bundledres/a.txt was loaded"));
}

TEST_F(AssetLoad, ReleaseUnusedDropsAssetsOnlyTheCacheHolds) {
  auto bundle = open(
      "cache", {
                   {"assets/bundledres/sheet.png", makePng(2, 2)},
                   {"assets/bundledres/s.sprite", R"({"type":"Sprite","texture":{"$asset":"sheet.png"}})"},
                   {"assets/bundledres/t.txt", "T"},
               });
  // Drops what earlier tests left unused; otherwise the releases below would count those objects
  // too. Some may still be held elsewhere, so the test compares with `before` and not with zero.
  engine::AssetCache::releaseUnused();
  size_t before = engine::AssetCache::count();
  auto sprite = bundle->LoadAsset<engine::Sprite>("s.sprite");
  // A Ref watches its object without keeping it alive and turns false once the object is gone.
  // `sprite` is an owning pointer, and here the only one outside the cache.
  engine::Ref<engine::Texture2D> texture(sprite->texture());
  engine::Ref<engine::Object> text(bundle->LoadAsset("t.txt"));
  // Three and not two: the sprite, the text and the texture that the sprite loaded for itself.
  EXPECT_EQ(engine::AssetCache::count(), before + 3);

  EXPECT_EQ(engine::AssetCache::releaseUnused(), 1u);  // the text: nobody holds it
  EXPECT_FALSE(text);
  EXPECT_TRUE(texture);  // the sprite holds it

  sprite.reset();
  // The texture becomes unused only when the sprite is gone, so a single pass that looked at the
  // texture first would miss it; one call has to free both.
  EXPECT_EQ(engine::AssetCache::releaseUnused(), 2u);  // the sprite, then the texture it alone held
  EXPECT_FALSE(texture);
  EXPECT_EQ(engine::AssetCache::count(), before);
  EXPECT_TRUE(bundle->LoadAsset("t.txt"));  // loads afresh
}

TEST(AssetTypes, RegistersSubtypesAndRefusesBadRegistrations) {
  testsupport::LogCapture log;
  // An empty type name matches whatever the asset is.
  EXPECT_TRUE(engine::AssetTypes::isA("Sprite", ""));
  EXPECT_TRUE(engine::AssetTypes::isA("Sprite", "Object"));
  EXPECT_FALSE(engine::AssetTypes::isA("Sprite", "Texture2D"));
  EXPECT_TRUE(engine::AssetTypes::addConfigType("EffectConfig"));
  EXPECT_TRUE(engine::AssetTypes::isA("EffectConfig", "ScriptableAsset"));
  // The relation goes one way: a subtype passes for its base, but the base does not pass for the
  // subtype.
  EXPECT_FALSE(engine::AssetTypes::isA("ScriptableAsset", "EffectConfig"));
  EXPECT_FALSE(engine::AssetTypes::add("Mine", nullptr, "NoSuchBase"));
  // EffectConfig already has ScriptableAsset as its base. Accepting the reverse as well would
  // leave a walk up the bases without an end.
  EXPECT_FALSE(engine::AssetTypes::add("ScriptableAsset", nullptr, "EffectConfig"));  // a loop
  // Object is the root of the types and cannot be registered a second time.
  EXPECT_FALSE(engine::AssetTypes::add("Object", nullptr));
  EXPECT_TRUE(log.containsError("is not registered"));
}

}  // namespace

namespace {

TEST_F(AssetLoad, DeeplyNestedDocumentsAreRefusedWithoutRecursingIntoThem) {
  std::string deep = R"({"type":"GameObject","name":"root")";
  // Deep enough that a reader using one stack frame per level would be likely to overflow the
  // stack and end the whole test program.
  const int levels = 100'000;
  for (int i = 0; i < levels; ++i) deep += R"(,"children":[{"name":"c")";
  // Closes each array and object again, so the document is valid JSON and its depth is the only
  // reason to refuse it.
  for (int i = 0; i < levels; ++i) deep += "}]";
  deep += "}";
  // The second entry nests bare arrays inside a config value, so the limit is tested for plain
  // data as well as for the children of a GameObject.
  auto bundle = open("deep", {{"assets/bundledres/deep.prefab", deep},
                              {"assets/bundledres/x.asset", R"({"type":"ScriptableAsset","v":)" +
                                                                std::string(200'000, '[') + std::string(200'000, ']') +
                                                                "}"}});
  for (const char* name : {"deep.prefab", "x.asset"}) {
    log_.clear();
    EXPECT_FALSE(bundle->LoadAsset(name)) << name;
    // The error must name the depth; a general parse error would not show that the limit did the
    // work.
    EXPECT_TRUE(log_.containsError("nested deeper than")) << name;
  }
}

// A stored (uncompressed) entry with one byte flipped reads "fine": only its CRC-32 tells. (The WAV
// bytes go under a name that the pack stores as it is.)
TEST_F(AssetLoad, AnEntryWhoseChecksumDoesNotMatchFailsItsLoad) {
  auto file = writeBundle(dir_, "damaged", {{"assets/bundledres/sound/hit.flac", assettest::makeWav(dir_.path(), 4000, 8000, 1)}});
  std::string bytes = *engine::files::read(file.path);
  // A run of 100 zero bytes is expected in the sound data when the entry is stored uncompressed. A
  // compressed entry would hardly contain one, so finding it also confirms how the entry was
  // packed.
  auto at = bytes.find(std::string(100, '\0'));
  ASSERT_NE(at, std::string::npos) << "the entry is stored as it is";
  // Offset 50 lies in the middle of the run, so one data byte changes from 0 to 1 while the file
  // keeps its size and file.offset stays right.
  bytes[at + 50] = 1;
  ASSERT_TRUE(engine::files::writeAtomic(file.path, bytes));
  auto bundle = AssetBundle::LoadFromFile(file.path, file.offset);
  // Opening still succeeds, since the damage is in the data of one entry; it shows when that entry
  // is read.
  ASSERT_TRUE(bundle);
  EXPECT_FALSE(bundle->LoadAsset("sound/hit.flac"));
  EXPECT_TRUE(log_.containsError("CRC error")) << "the entry's checksum is compared";
}

}  // namespace
