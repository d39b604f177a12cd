// Profile pictures against a real HTTP server on loopback, with real files and decoded pixels.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/assets/JpegEncoder.h"
#include "platform/assets/PngEncoder.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "platform/ui/Image.h"
#include "shell/kit/CustomProfileLoader.h"
#include "shell/kit/CustomProfilePresenter.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using shell::CustomProfileLoader;
using shell::CustomProfilePresenter;
using State = CustomProfilePresenter::SetState;
using testsupport::Route;

// Fills size × size opaque pixels with one colour, so that after JPEG compression the centre still
// shows roughly the colour put in.
std::string solidImage(uint8_t r, uint8_t g, uint8_t b, int size = 8) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < size * size; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return *engine::JpegEncoder::encode(size, size, rgba.data(), 95, nullptr);
}

// The red channel of a sprite's texture centre: tells the pictures apart through JPEG's rounding.
int redOf(const std::shared_ptr<engine::Sprite>& sprite) {
  const auto& t = *sprite->texture();
  // A pixel is packed with red in the top byte. The tests leave wide margins: a picture made with
  // red 250 must read above 200, one made with red 0 below 50.
  return static_cast<int>(t.pixel(t.width() / 2, t.height() / 2) >> 24);
}

// Gives each test an empty picture folder, a loopback server and the object named Game that
// downloads depend on. Cached files are named id_version, and the tests judge the loader by those
// files, the server's request counts and the sprites on screen.
class CustomProfileTest : public ::testing::Test {
 protected:
  CustomProfileTest() {
    CustomProfileLoader::reset();
    engine::GameObject::Create("Game");
    // The path is asked for only now because the world member, built before this body runs,
    // supplies the persistent folder. The folder is created here so that cache can write before
    // the loader has been used.
    folder = CustomProfileLoader::smallProfilesPath();
    fs::create_directories(folder);
    // The id replaces {0} and the version {1}, so id 42 at version B is asked for as
    // /avatar/42/B.jpg.
    CustomProfileLoader::SetBaseUrl(server.url("/avatar/{0}/{1}.jpg"));
  }
  // The body of a destructor runs before the members go, so downloads are dropped while the world
  // and the server still exist.
  ~CustomProfileTest() override { CustomProfileLoader::Clear(); }

  // The temporary stream closes at the end of the statement, so the bytes are in the file when
  // this returns.
  void cache(const std::string& name, const std::string& bytes) { std::ofstream(folder + "/" + name, std::ios::binary) << bytes; }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  CustomProfilePresenter* presenter(const std::string& name) {
    auto* go = engine::GameObject::Create(name);
    // The image is added before the presenter, which shows its picture as that image's override
    // sprite.
    go->AddComponent<ui::Image>();
    return go->AddComponent<CustomProfilePresenter>();
  }
  static std::shared_ptr<engine::Sprite> shown(CustomProfilePresenter* p) {
    return p->gameObject()->GetComponent<ui::Image>()->overrideSprite();
  }

  engine::testing::World world;  // first: its fresh persistent folder is where the cache lives
  testsupport::LogCapture log;
  testsupport::LoopbackServer server;
  std::string folder;
  // Tests recognise the default by pointer, not by its pixels.
  std::shared_ptr<engine::Sprite> fallback =
      std::make_shared<engine::Sprite>("default", std::make_shared<engine::Texture2D>("d", 2, 2),
                                       engine::Sprite::Rect{0, 0, 2, 2}, glm::vec2(0.5f));
};

TEST_F(CustomProfileTest, TheCachedVersionShowsAtOnceWhileOneDownloadFetchesTheNewOne) {
  cache("42_A", solidImage(250, 0, 0));
  Route green = Route::ok(solidImage(0, 250, 0), "image/jpeg");
  // The delay keeps the download open while the checks below look at the old picture; an instant
  // answer could replace it first.
  green.delaySeconds = 0.2;
  server.route("/avatar/42/B.jpg", green);

  auto* first = presenter("First");
  auto* second = presenter("Second");
  first->SetCustomProfile(fallback, "42", "B");
  second->SetCustomProfile(fallback, "42", "B");
  // Both presenters want B but only 42_A is on disk, so they show the red picture and report
  // UseLocal until the green one arrives.
  for (auto* p : {first, second}) {
    EXPECT_EQ(p->state(), State::UseLocal);
    ASSERT_TRUE(shown(p));
    EXPECT_GT(redOf(shown(p)), 200);
  }
  EXPECT_TRUE(CustomProfileLoader::isFetching("42"));
  ASSERT_TRUE(world.stepUntil([&] { return first->state() == State::Seted && second->state() == State::Seted; }));
  EXPECT_EQ(server.requestCount("/avatar/42/B.jpg"), 1u);
  EXPECT_LT(redOf(shown(first)), 50);
  // The same pointer means that the two presenters share one decoded sprite.
  EXPECT_EQ(shown(first), shown(second));
  // Storing B also removed 42_A, so one version is left for the id.
  EXPECT_EQ(files(), std::vector<std::string>{"42_B"});
  EXPECT_EQ(CustomProfileLoader::localVersion("42"), "B");
  EXPECT_GT(first->recheckTime(), 0.1f);
  EXPECT_LE(first->recheckTime(), 10.0f);
}

TEST_F(CustomProfileTest, AnEmptyVersionShowsTheDefaultForGoodAndNothingCachedShowsItUntilTheDownload) {
  auto* p = presenter("P");
  p->SetCustomProfile(fallback, "7", "");
  EXPECT_EQ(p->state(), State::Seted);
  EXPECT_EQ(shown(p), fallback);
  world.step(30);
  // An empty version would format to this path, so a count of zero after 30 frames shows that no
  // download was tried.
  EXPECT_EQ(server.requestCount("/avatar/7/.jpg"), 0u);

  server.route("/avatar/8/1.jpg", Route::ok(solidImage(0, 0, 250), "image/jpeg"));
  auto* q = presenter("Q");
  q->SetCustomProfile(fallback, "8", "1");
  // None marks the default shown as a stopgap, unlike Seted above, where it is the final picture.
  EXPECT_EQ(q->state(), State::None);
  EXPECT_EQ(shown(q), fallback);
  ASSERT_TRUE(world.stepUntil([&] { return q->state() == State::Seted; }));
  EXPECT_NE(shown(q), fallback);
}

TEST_F(CustomProfileTest, TheFirstUseDeletesStaleAndBadlyNamedFiles) {
  // Only old_1 and ok_1 have one separator with text on both sides; the others have none, two, or
  // an empty half.
  for (const char* name : {"noseparator", "a_b_c", "old_1", "ok_1", "_1", "2_"}) cache(name, solidImage(9, 9, 9));
  const auto monthAgo = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - std::chrono::hours(24 * 31));
  // The two entries are access and modification time. Setting both 31 days back makes old_1 stale
  // although its name is valid.
  const timespec times[2] = {{monthAgo, 0}, {monthAgo, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "/old_1").c_str(), times, 0), 0);
  // This question is the loader's first use, and it is what triggers the clean-up checked on the
  // next line.
  EXPECT_EQ(CustomProfileLoader::localVersion("ok"), "1");
  EXPECT_EQ(files(), std::vector<std::string>{"ok_1"});
}

TEST_F(CustomProfileTest, ClearDuringADownloadDropsItAndWritesNothing) {
  // The answer stalls, so the download is still running when Clear is called.
  server.route("/avatar/5/1.jpg", Route::stalling(solidImage(1, 2, 3), 10, 5));
  CustomProfileLoader::GetUserAvatar("5", "1");
  world.step(3);
  ASSERT_TRUE(CustomProfileLoader::isFetching("5"));
  CustomProfileLoader::Clear();
  EXPECT_FALSE(CustomProfileLoader::isFetching("5"));
  // The extra frames give a dropped download the chance to write a file by mistake.
  world.step(5);
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(CustomProfileLoader::localVersion("5"), std::nullopt);
}

TEST_F(CustomProfileTest, ADownloadStoppedWithItsObjectLetsTheNextAskStartAgain) {
  server.route("/avatar/5/1.jpg", Route::stalling(solidImage(1, 2, 3), 10, 5));
  CustomProfileLoader::GetUserAvatar("5", "1");
  world.step(2);
  ASSERT_TRUE(CustomProfileLoader::isFetching("5"));
  engine::Object::DestroyImmediate(engine::GameObject::Find("Game"));  // a scene switch takes its tasks along
  // The id must not stay marked as fetching after its task died with the object, or later asks
  // would wait for a download that never ends.
  EXPECT_FALSE(CustomProfileLoader::isFetching("5"));
  server.route("/avatar/5/1.jpg", Route::ok(solidImage(1, 2, 3), "image/jpeg"));
  // Downloads need an object of this name, so a new one has to stand before the next ask.
  engine::GameObject::Create("Game");
  CustomProfileLoader::GetUserAvatar("5", "1");
  EXPECT_TRUE(CustomProfileLoader::isFetching("5"));
  ASSERT_TRUE(world.stepUntil([] { return CustomProfileLoader::localVersion("5") == "1"; }));
}

TEST_F(CustomProfileTest, AStaleDownloadNeverOverwritesANewerOne) {
  Route slow = Route::ok(solidImage(250, 0, 0), "image/jpeg");
  // A is answered half a second late, so that B is stored first and A's reply comes in afterwards.
  slow.delaySeconds = 0.5;
  server.route("/avatar/9/A.jpg", slow);
  server.route("/avatar/9/B.jpg", Route::ok(solidImage(0, 250, 0), "image/jpeg"));
  CustomProfileLoader::GetUserAvatar("9", "A");
  CustomProfileLoader::ClearUserAvatar("9");  // the download of A goes on, unwanted
  CustomProfileLoader::GetUserAvatar("9", "B");
  ASSERT_TRUE(world.stepUntil([] { return !CustomProfileLoader::isFetching("9"); }));
  // Makes sure A really was requested; otherwise the final checks would pass without any stale
  // reply.
  ASSERT_TRUE(world.stepUntil([&] { return server.requestCount("/avatar/9/A.jpg") == 1; }));
  world.step(60);
  // The condition is never true, so this runs for its full 0.7 s, longer than A's delay of 0.5 s.
  world.stepUntil([] { return false; }, 0.7);
  EXPECT_EQ(files(), std::vector<std::string>{"9_B"});
  auto avatar = CustomProfileLoader::GetUserAvatar("9", "B");
  ASSERT_TRUE(avatar.sprite);
  EXPECT_TRUE(avatar.marchVersion);
  // B is green, so a low red value proves the pixels are B's as well as the file name.
  EXPECT_LT(redOf(avatar.sprite), 50);
}

TEST_F(CustomProfileTest, ClearUserAvatarDeletesTheFileAndTheNextAskDownloadsAgain) {
  server.route("/avatar/3/v1.jpg", Route::ok(solidImage(0, 250, 0), "image/jpeg"));
  CustomProfileLoader::GetUserAvatar("3", "v1");
  ASSERT_TRUE(world.stepUntil([&] { return CustomProfileLoader::localVersion("3") == "v1"; }));
  CustomProfileLoader::ClearUserAvatar("3");
  EXPECT_TRUE(files().empty());
  // This ask does two jobs: it shows that the sprite in memory went with the file, and it starts
  // the second download counted below.
  EXPECT_FALSE(CustomProfileLoader::GetUserAvatar("3", "v1").sprite);
  ASSERT_TRUE(world.stepUntil([&] { return CustomProfileLoader::localVersion("3") == "v1"; }));
  EXPECT_EQ(server.requestCount("/avatar/3/v1.jpg"), 2u);
}

TEST_F(CustomProfileTest, UnsafeNamesNeverReachTheDiskOrTheServer) {
  // Each text is tried as an id and as a version. They cover path steps, the separator itself,
  // emptiness, a length of 65 and a zero byte, which survives only because the string is built
  // with its length of 3.
  for (const std::string& id : {std::string("../x"), std::string("a_b"), std::string(), std::string("a/b"),
                                std::string(65, 'x'), std::string("a\0b", 3)}) {
    EXPECT_FALSE(CustomProfileLoader::GetUserAvatar(id, "1").sprite);
    EXPECT_FALSE(CustomProfileLoader::GetUserAvatar("1", id).sprite);
    EXPECT_FALSE(CustomProfileLoader::isFetching(id));
  }
  EXPECT_FALSE(CustomProfileLoader::isFetching("1"));
  EXPECT_TRUE(log.containsError("refused id"));
  world.step(10);
  EXPECT_TRUE(files().empty());
  // Joined without a check, id ../x and version 1 would give ../x_1, a file beside the cache
  // folder instead of in it.
  EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "x_1"));
}

TEST_F(CustomProfileTest, WhatIsNotAPictureIsRefusedAndRetriedLater) {
  // 2100 × 2100 × 4 is 17,640,000 bytes once decoded, but equal pixels compress to under 1 MiB, so
  // the refusal has to come from the picture's dimensions and not from the size of the download.
  std::vector<uint8_t> blank(2100 * 2100 * 4, 0);  // 17 MB of pixels in a small PNG
  std::string bomb = *engine::PngEncoder::encode(2100, 2100, blank.data(), nullptr);
  ASSERT_LT(bomb.size(), 1u << 20);
  struct Case {
    const char* id;
    Route route;
    const char* why;
  };
  const Case cases[] = {
      {"text", Route::ok("<html>not a picture</html>", "text/html"), "not a PNG or JPEG image"},
      {"bomb", Route::ok(bomb, "image/png"), "too large"},
      {"huge", Route::ok(std::string(5 << 20, 'x')), ""},
      {"missing", Route::error(404), "404"},
      {"short", Route::truncated(solidImage(1, 1, 1), 100000), ""},
  };
  for (const auto& c : cases) server.route(std::string("/avatar/") + c.id + "/1.jpg", c.route);
  // All cases are asked for together, so one bad answer must not hold up or spoil the others.
  for (const auto& c : cases) CustomProfileLoader::GetUserAvatar(c.id, "1");
  ASSERT_TRUE(world.stepUntil([&] {
    return std::none_of(std::begin(cases), std::end(cases), [](const Case& c) { return CustomProfileLoader::isFetching(c.id); });
  }));
  for (const auto& c : cases) {
    EXPECT_TRUE(log.contains(c.why)) << c.id;
    EXPECT_EQ(CustomProfileLoader::localVersion(c.id), std::nullopt) << c.id;
  }
  EXPECT_TRUE(files().empty());
  // A failure is not remembered for good: asking again for the same version sends a second
  // request.
  CustomProfileLoader::GetUserAvatar("missing", "1");
  ASSERT_TRUE(world.stepUntil([&] { return server.requestCount("/avatar/missing/1.jpg") == 2; }));
}

TEST_F(CustomProfileTest, ADamagedCachedFileIsDeletedAndNoPictureIsShown) {
  // The first three bytes are how a JPEG file begins, so the file looks like a picture until it is
  // decoded.
  cache("4_1", "\xff\xd8\xff garbage");
  // The server fails as well, so no fresh picture can take the place of the damaged one.
  server.route("/avatar/4/2.jpg", Route::error(500));
  auto avatar = CustomProfileLoader::GetUserAvatar("4", "2");
  EXPECT_FALSE(avatar.sprite);
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(CustomProfileLoader::localVersion("4"), std::nullopt);
}

TEST_F(CustomProfileTest, WithoutAGameObjectCachedPicturesShowButNothingDownloads) {
  engine::Object::DestroyImmediate(engine::GameObject::Find("Game"));
  cache("6_1", solidImage(0, 0, 250));
  auto avatar = CustomProfileLoader::GetUserAvatar("6", "2");
  EXPECT_TRUE(avatar.sprite);
  // The cached version 1 is returned although 2 was asked for, and the flag tells the caller that
  // it is not the wanted one.
  EXPECT_FALSE(avatar.marchVersion);
  EXPECT_FALSE(CustomProfileLoader::isFetching("6"));
  CustomProfileLoader::SetBaseUrl("{0}/{9}");  // a pattern that does not format: an error, not a crash
  // The object is put back so that the ask gets as far as formatting the address, where {9} has no
  // value.
  engine::GameObject::Create("Game");
  CustomProfileLoader::GetUserAvatar("6", "2");
  EXPECT_TRUE(log.containsError("bad address pattern"));
  EXPECT_FALSE(CustomProfileLoader::isFetching("6"));
}

}  // namespace
