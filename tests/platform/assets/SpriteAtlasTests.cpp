/*
 * Checks how a sprite that names only an atlas tag and a packed sprite obtains its rectangle and
 * texture. If the manager already knows an atlas with that tag, the sprite binds on load;
 * otherwise atlasRequested is raised and each handler receives a callback through which it may
 * deliver the atlas later. Handlers, known atlases and open requests are static state shared by
 * the tests, so the fixture clears them after each one.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/SpriteAtlas.h"
#include "platform/assets/SpriteAtlasManager.h"
#include "support/LogCapture.h"

namespace {

using assettest::makePng;
using assettest::writeBundle;
using engine::AssetBundle;
using engine::Sprite;
using engine::SpriteAtlas;
using engine::SpriteAtlasManager;

// Five entries give three sprites: the second btn_ok is a duplicate, and huge asks for 99x99 of a
// 16x16 texture. The icon entry brings its own texture and no rectangle.
const char* kAtlas =
    R"({"type":"SpriteAtlas","tag":"ui_common","texture":{"$asset":"spriteatlas/ui_common.png"},
  "sprites":[{"name":"btn_ok","rect":[0,0,16,8]},{"name":"btn_cancel","rect":[0,8,16,8],"pivot":[0,0]},
             {"name":"icon","texture":{"$asset":"imagev1/icon.png"}},
             {"name":"btn_ok","rect":[0,0,1,1]},{"name":"huge","rect":[0,0,99,99]}]})";

class SpriteAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto file = writeBundle(
        dir_, "atlas",
        {
            {"assets/bundledres/spriteatlas/ui_common.png", makePng(16, 16)},
            {"assets/bundledres/imagev1/icon.png", makePng(5, 5)},
            {"assets/bundledres/spriteatlas/ui_common.spriteatlas", kAtlas},
            {"assets/bundledres/ui/ok.sprite", R"({"type":"Sprite","atlas":"ui_common","sprite":"btn_ok"})"},
            {"assets/bundledres/ui/cancel.sprite",
             R"({"type":"Sprite","atlas":"ui_common","sprite":"btn_cancel"})"},
        });
    bundle_ = AssetBundle::LoadFromFile(file.path, file.offset);
    ASSERT_TRUE(bundle_);
  }
  void TearDown() override {
    // The handlers capture locals of the test body by reference, and those are gone by now, so no
    // handler may remain to be raised.
    SpriteAtlasManager::atlasRequested.clear();
    // Without this, an atlas or an open request for ui_common could carry over and change whether
    // the next test raises anything.
    SpriteAtlasManager::reset();
  }

  // Needs bundle_ to be open. Loading is enough to make the atlas known to the manager under its
  // tag.
  std::shared_ptr<SpriteAtlas> loadAtlas() {
    return bundle_->LoadAsset<SpriteAtlas>("spriteatlas/ui_common.spriteatlas");
  }

  testsupport::TempDir dir_;
  testsupport::LogCapture log_;
  std::shared_ptr<AssetBundle> bundle_;
};

TEST_F(SpriteAtlasTest, AtlasPacksSpritesByNameAndSkipsBadOnes) {
  auto atlas = loadAtlas();
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->tag(), "ui_common");
  EXPECT_EQ(atlas->spriteCount(), 3u);
  auto ok = atlas->GetSprite("btn_ok");
  ASSERT_TRUE(ok);
  // The first listing wins: the later btn_ok would have given a 1x1 rectangle.
  EXPECT_EQ(ok->rect(), (Sprite::Rect{0, 0, 16, 8}));
  EXPECT_EQ(ok->atlasTag(), "ui_common");
  EXPECT_EQ(atlas->GetSprite("btn_ok.png"), ok);  // a file name finds the sprite too
  EXPECT_EQ(atlas->GetSprite("btn_cancel")->pivot(), glm::vec2(0, 0));
  // Width 5 is that of imagev1/icon.png; the shared atlas texture is 16 wide.
  EXPECT_EQ(atlas->GetSprite("icon")->texture()->width(), 5);
  EXPECT_FALSE(atlas->GetSprite("missing"));
  EXPECT_TRUE(log_.containsError("packed sprite btn_ok is listed twice"));
  EXPECT_TRUE(log_.containsError("sprite huge: rect [0, 0, 99, 99] lies outside"));
}

TEST_F(SpriteAtlasTest, UnboundSpriteRaisesEveryHandlerAndBindsWhenTheAtlasArrives) {
  std::vector<std::string> raised;
  std::vector<SpriteAtlasManager::AtlasCallback> pending;
  // Keeps the callbacks instead of answering, so the request stays open while both sprites load.
  auto handler = [&](const std::string& tag, SpriteAtlasManager::AtlasCallback callback) {
    raised.push_back(tag);
    pending.push_back(std::move(callback));
  };
  SpriteAtlasManager::atlasRequested.add(handler);
  SpriteAtlasManager::atlasRequested.add(handler);  // added twice: raised twice
  EXPECT_EQ(SpriteAtlasManager::atlasRequested.count(), 2u);

  auto ok = bundle_->LoadAsset<Sprite>("ui/ok.sprite");
  auto cancel = bundle_->LoadAsset<Sprite>("ui/cancel.sprite");
  ASSERT_TRUE(ok && cancel);
  EXPECT_FALSE(ok->isBound());
  // Two sprites and two handlers could give four calls; the second sprite joins the open request,
  // leaving one call per handler.
  EXPECT_EQ(raised, (std::vector<std::string>{"ui_common", "ui_common"}));  // once per tag while outstanding

  auto atlas = loadAtlas();  // what a handler would load, delivered later
  // Both callbacks deliver the same atlas, so the second one arrives after the request was
  // answered and must change nothing.
  for (auto& callback : pending) callback(atlas);
  ASSERT_TRUE(ok->isBound() && cancel->isBound());
  EXPECT_EQ(ok->rect(), (Sprite::Rect{0, 0, 16, 8}));
  // Bound sprites use the texture of the atlas itself, not a copy of it.
  EXPECT_EQ(cancel->texture(), atlas->GetSprite("btn_cancel")->texture());

  // The atlas is known now: a new sprite of its tag binds at once, nothing is raised.
  raised.clear();
  // Unloading with false leaves the atlas alive, and the local pointer still holds it, so the
  // manager can go on using it.
  bundle_->Unload(false);
  // This bundle contains no atlas, so its sprite can bind only through the one the manager
  // remembers.
  auto file = writeBundle(
      dir_, "more",
      {{"assets/bundledres/ui/ok2.sprite", R"({"type":"Sprite","atlas":"ui_common","sprite":"btn_ok"})"}});
  auto more = AssetBundle::LoadFromFile(file.path, file.offset);
  EXPECT_TRUE(more->LoadAsset<Sprite>("ui/ok2.sprite")->isBound());
  EXPECT_TRUE(raised.empty());
}

TEST_F(SpriteAtlasTest, AtlasLoadedFirstBindsSpritesWithoutARequest) {
  int raised = 0;
  SpriteAtlasManager::atlasRequested.add(
      [&](const std::string&, SpriteAtlasManager::AtlasCallback) { ++raised; });
  auto atlas = loadAtlas();
  auto ok = bundle_->LoadAsset<Sprite>("ui/ok.sprite");
  EXPECT_TRUE(ok->isBound());
  // The handler was in place before the atlas and the sprite were loaded, so zero means that
  // neither step raised a request.
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(SpriteAtlasManager::find("ui_common"), atlas);
}

TEST_F(SpriteAtlasTest, RequestAnswersOnceAndAsksAgainAfterNone) {
  std::vector<SpriteAtlasManager::AtlasCallback> pending;
  SpriteAtlasManager::atlasRequested.add(
      [&](const std::string&, SpriteAtlasManager::AtlasCallback callback) { pending.push_back(callback); });
  // Two handlers are needed to show that a single empty answer does not settle the request.
  SpriteAtlasManager::atlasRequested.add(
      [&](const std::string&, SpriteAtlasManager::AtlasCallback callback) { pending.push_back(callback); });

  std::vector<std::shared_ptr<SpriteAtlas>> answers;
  SpriteAtlasManager::requestAtlas("ui_common",
                                   [&](std::shared_ptr<SpriteAtlas> a) { answers.push_back(a); });
  ASSERT_EQ(pending.size(), 2u);
  // A null atlas is a handler saying it has none; the request ends only when the last handler has
  // said so.
  pending[0](nullptr);
  EXPECT_TRUE(answers.empty());  // the other handler may still deliver
  pending[1](nullptr);
  // The requester hears back exactly once, with null, however many handlers declined.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0]);

  // Nobody delivered: the next unbound sprite asks again; a wrong atlas is refused.
  pending.clear();
  auto ok = bundle_->LoadAsset<Sprite>("ui/ok.sprite");
  // The failed request is closed, so this sprite opens a new one and both handlers are called
  // again.
  ASSERT_EQ(pending.size(), 2u);
  // This atlas also packs a btn_ok, so only the check of its tag can keep the sprite from binding
  // to it.
  auto otherFile =
      writeBundle(dir_, "other",
                  {{"assets/bundledres/x.png", makePng(2, 2)},
                   {"assets/bundledres/x.spriteatlas", R"({"type":"SpriteAtlas","tag":"x","sprites":[
        {"name":"btn_ok","texture":{"$asset":"x.png"}}]})"}});
  auto other = AssetBundle::LoadFromFile(otherFile.path, otherFile.offset);
  pending[0](other->LoadAsset<SpriteAtlas>("x.spriteatlas"));
  EXPECT_TRUE(log_.containsError("atlas ui_common was requested, x was given"));
  EXPECT_FALSE(ok->isBound());
  // The refused atlas did not close the request, so the second handler can still satisfy it.
  pending[1](loadAtlas());
  EXPECT_TRUE(ok->isBound());
}

TEST_F(SpriteAtlasTest, NoListenerIsAWarningAndTheSpriteStaysUnbound) {
  bool answered = false;
  // The flag becomes true only if the callback runs with null, and it is checked right after the
  // call, so with no listeners the answer comes immediately.
  SpriteAtlasManager::requestAtlas("ui_common", [&](std::shared_ptr<SpriteAtlas> a) { answered = !a; });
  EXPECT_TRUE(answered);
  auto ok = bundle_->LoadAsset<Sprite>("ui/ok.sprite");
  ASSERT_TRUE(ok);
  EXPECT_FALSE(ok->isBound());
  // The missing listener is only logged; the sprite still loads and can be used as an unbound
  // object.
  EXPECT_TRUE(log_.contains("nothing listens to atlasRequested"));
}

TEST_F(SpriteAtlasTest, HandlersCanBeRemoved) {
  int calls = 0;
  // add returns the id that remove needs; handlers are identified by it because function objects
  // cannot be compared.
  int id = SpriteAtlasManager::atlasRequested.add(
      [&](const std::string&, SpriteAtlasManager::AtlasCallback) { ++calls; });
  SpriteAtlasManager::atlasRequested.add(
      [&](const std::string&, SpriteAtlasManager::AtlasCallback) { ++calls; });
  SpriteAtlasManager::atlasRequested.remove(id);
  // The answer callback may be left out. Both handlers raise the same counter, so 1 means that
  // exactly one of them was still registered.
  SpriteAtlasManager::requestAtlas("t");
  EXPECT_EQ(calls, 1);
}

}  // namespace
