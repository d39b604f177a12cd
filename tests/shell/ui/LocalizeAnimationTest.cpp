/*
 * Tests two components that change what a UI object shows: UILocalize, which replaces a label's
 * text or passes on an image's sprite name through functions installed from Lua, and
 * UGUISpriteAnimation, which steps an image through a shared group of sprites. Both keep static
 * state, the installed functions and the sprite groups, so the fixtures clear it when a test ends.
 * Components do their first work in a world step, so a test sets them up, steps the world and then
 * looks at the text or sprite.
 */
#include <gtest/gtest.h>

#include "platform/assets/Sprite.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Env.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/ui/UGUISpriteAnimation.h"
#include "shell/ui/UILocalize.h"
#include "shell/ui/lua_ui.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"

using shell::UGUISpriteAnimation;
using shell::UILocalize;

namespace {

// The texture is null because the tests compare sprites by name and draw nothing.
std::shared_ptr<engine::Sprite> sprite(const std::string& name) {
  return std::make_shared<engine::Sprite>(name, nullptr, engine::Sprite::Rect{0, 0, 4, 4}, glm::vec2(0.5f));
}

class LocalizeTest : public ::testing::Test {
 protected:
  LocalizeTest() {
    enginelua::describeEngineClasses();
    shell::registerUiClasses();
    env = luavm::Env::create();
  }
  // The destructor body runs before the members are destroyed, so the static Lua functions are
  // dropped while `env` still exists.
  ~LocalizeTest() override {
    UILocalize::Clear();
    UGUISpriteAnimation::ClearSpriteGroups();
  }
  // A failing chunk is a fatal failure, but ASSERT returns from this helper alone; the calling
  // test runs on.
  void lua(const std::string& code) { ASSERT_TRUE(testsupport::runsLua(*env, code)); }
  // A label object with `texts` labels (the first rich when `rich`) and a UILocalize of `key`.
  std::vector<ui::Text*> label(const std::string& key, int texts = 1, bool rich = false) {
    auto* go = engine::GameObject::Create("label");
    ui::RectTransform::ensure(go);
    std::vector<ui::Text*> out;
    for (int i = 0; i < texts; ++i) {
      out.push_back(go->AddComponent<ui::Text>());
      out.back()->setText("built");
      out.back()->setSupportRichText(false);
    }
    // out.back() is the last label added, so with two texts the rich one is out[1].
    if (rich) out.back()->setSupportRichText(true);
    // The key is set after the component is added; that is early enough, as it is first read when
    // the component starts in the next world step.
    go->AddComponent<UILocalize>()->key = key;
    return out;
  }

  testsupport::LogCapture log;
  engine::testing::World world;
  std::unique_ptr<luavm::Env> env;
};

TEST_F(LocalizeTest, LabelsTakeTheInstalledTextOnceWhenTheyStart) {
  // With no function installed, GetText gives the key back.
  lua("assert(CS.UILocalize.GetText('title') == 'title')");
  auto none = label("title");
  world.step();
  EXPECT_EQ(none[0]->text(), "built");  // nothing installed: the label keeps its text

  lua("CS.UILocalize.textLocalizeFunc = function(k) return '[' .. k .. ']' end");
  auto plain = label("title");
  // An empty key leaves the label alone even though a function is installed, so the text does not
  // become "[]".
  auto empty = label("");
  auto both = label("hello", 2, true);
  world.step();
  EXPECT_EQ(plain[0]->text(), "[title]");
  EXPECT_EQ(empty[0]->text(), "built");
  EXPECT_EQ(both[0]->text(), "built");  // only the rich-text label
  EXPECT_EQ(both[1]->text(), "[hello]");

  // Swapping the function does not touch labels that have already started, while a direct GetText
  // call uses the new one at once.
  lua("CS.UILocalize.textLocalizeFunc = function(k) return '{' .. k .. '}' end");
  world.step();
  EXPECT_EQ(plain[0]->text(), "[title]");  // once, at start
  lua("assert(CS.UILocalize.GetText('x') == '{x}')");
}

TEST_F(LocalizeTest, AKeyTheContentDoesNotKnowLeavesTheLabelAndIsLogged) {
  // For any other key the function returns nil, which counts as an unknown key.
  lua("CS.UILocalize.textLocalizeFunc = function(k) if k == 'known' then return 'Known' end end");
  auto missing = label("missing");
  world.step();
  EXPECT_EQ(missing[0]->text(), "built");
  // Checked before the direct GetText call below, so the logged error can only come from the
  // label.
  EXPECT_TRUE(log.containsError("[UILocalize.GetText] missing"));
  lua("assert(CS.UILocalize.GetText('missing') == 'missing' and CS.UILocalize.GetText('known') == 'Known')");
}

TEST_F(LocalizeTest, ImagesPassTheirSpriteNameAndImageToTheSpriteFunction) {
  auto* go = engine::GameObject::Create("flag");
  ui::RectTransform::ensure(go);
  auto* image = go->AddComponent<ui::Image>();
  image->setSprite(sprite("flag_en"));
  auto* l = go->AddComponent<UILocalize>();
  l->is_sprite = true;
  // A key set by hand is overwritten at start with the name of the image's sprite, which is what
  // the sprite function then receives.
  l->key = "stale";
  lua(R"(
    CS.UILocalize.textLocalizeFunc = function() error('the text function is not for images') end
    CS.UILocalize.spriteLocalizeFunc = function(k, img) seen = k .. ':' .. img.gameObject.name end
  )");
  world.step();
  EXPECT_EQ(l->key, "flag_en");
  lua("assert(seen == 'flag_en:flag', seen)");
}

// Has no world of its own, because each test chooses the length of a tick.
class SpriteAnimationTest : public ::testing::Test {
 protected:
  ~SpriteAnimationTest() override { UGUISpriteAnimation::ClearSpriteGroups(); }

  // An animation on a new image over `frames` sprites named f0, f1, ... in group 0.
  UGUISpriteAnimation* animation(int frames) {
    // The number given is the total number of groups, and group 0 is then filled by index.
    UGUISpriteAnimation::InitGroup(1);
    for (int i = 0; i < frames; ++i) UGUISpriteAnimation::AddSpriteToGroup(0, sprite("f" + std::to_string(i)));
    auto* go = engine::GameObject::Create("anim");
    ui::RectTransform::ensure(go);
    // `image` follows the latest animation, so `shown` reads the object made by the last call.
    image = go->AddComponent<ui::Image>();
    return go->AddComponent<UGUISpriteAnimation>();
  }
  std::string shown() const { return image->sprite() ? image->sprite()->name() : "-"; }

  ui::Image* image = nullptr;
};

// The gathered time starts again from zero when a frame changes. With steps of 0.1, f1 comes on
// the third tick and f2 on the sixth; carrying the spare 0.1 over would bring f2 on the fifth.
TEST_F(SpriteAnimationTest, FramesChangeWhenTheGatheredTimeExceedsOneFrameAndStopAtTheEnd) {
  struct Case {
    double step;
    std::vector<std::string> seen;  // after each tick
  } cases[] = {
      {0.25, {"f1", "f2", "f3", "f3", "f3", "f3"}},
      {0.1, {"f0", "f0", "f1", "f1", "f1", "f2"}},  // 0.2 is not above 0.2; 0.3 is
  };
  for (const auto& c : cases) {
    engine::testing::World world(c.step);
    auto* a = animation(4);
    world.step();  // wakes
    a->Play(0);
    // Play shows the first frame at once, without waiting for a tick.
    ASSERT_EQ(shown(), "f0");
    for (size_t i = 0; i < c.seen.size(); ++i) {
      world.step();
      EXPECT_EQ(shown(), c.seen[i]) << "step " << c.step << " tick " << i;
    }
    // Six ticks of 0.1 get no further than f2, so just the 0.25 case runs off the end. There the
    // counter rests at 4, one past the last frame, while the image keeps f3.
    if (c.step == 0.25) {
      EXPECT_FALSE(a->mIsPlaying);
      EXPECT_EQ(a->FrameCount(), 4);
      EXPECT_EQ(a->mCurFrame, 4);
    }
  }
}

TEST_F(SpriteAnimationTest, ReverseLoopWrapsToTheLastFrameAndStopRewinds) {
  engine::testing::World world(0.25);
  auto* a = animation(3);
  world.step();
  a->Loop = true;
  a->Play(0);
  // From frame 0 a step back wraps to the last of three frames, f2, because Loop is on. Every tick
  // of 0.25 is long enough to change the frame.
  a->PlayReverse();
  world.step();
  EXPECT_EQ(shown(), "f2");
  world.step();
  EXPECT_EQ(shown(), "f1");
  a->Pause();
  world.step(3);
  EXPECT_EQ(shown(), "f1");
  // Stop goes back to the first frame, whereas Pause held the current one.
  a->Stop();
  EXPECT_EQ(shown(), "f0");
  EXPECT_FALSE(a->mIsPlaying);
  // Rewind starts playing again, and forwards, despite the earlier PlayReverse.
  a->Rewind();
  EXPECT_TRUE(a->mIsPlaying && a->Foward);
  a->SetSprite(7);  // outside the frames: nothing
  EXPECT_EQ(shown(), "f0");
}

TEST_F(SpriteAnimationTest, AGroupPastTheLastPlaysTheLastAndBadIndexesAreCallerErrors) {
  engine::testing::World world(0.25);
  UGUISpriteAnimation::ClearSpriteGroups();  // before any group: nothing
  auto* a = animation(0);
  world.step();
  a->Play(0);  // group 0 is empty: the tick does nothing
  UGUISpriteAnimation::InitGroup(3);
  UGUISpriteAnimation::AddSpriteToGroup(1, sprite("s"));
  UGUISpriteAnimation::AddSpriteToGroup(1, sprite("s"));
  // Groups 0 to 2 exist, so 7 is brought down to 2, which is empty; the image therefore never gets
  // a sprite.
  a->Play(7);
  EXPECT_EQ(a->FrameCount(), 0);  // group 2
  world.step(3);
  EXPECT_EQ(shown(), "-");
  EXPECT_THROW(UGUISpriteAnimation::AddSpriteToGroup(3, sprite("x")), std::out_of_range);
  EXPECT_THROW(UGUISpriteAnimation::AddSpriteToGroup(-1, sprite("x")), std::out_of_range);
  // Only an index that is too high is brought into range by Play; a negative one throws, as both
  // kinds do in AddSpriteToGroup.
  EXPECT_THROW(a->Play(-1), std::out_of_range);

  // The frame list is shared: emptying the table leaves a playing component its frames.
  a->Play(1);
  UGUISpriteAnimation::ClearSpriteGroups();
  EXPECT_EQ(a->FrameCount(), 2);
}

}  // namespace
