/*
 * Checks the checklist that maps assets and sprites to the bundles and sprite packs holding them.
 * Records enter one by one through Add or together from a parsed config, and lookups then go by
 * name, by asset path or by sprite path. An asset path is normalised, turned into a bundle name by
 * the first matching pack rule, and only then looked up among the bundles. Sprite lookups skip
 * that normalising and climb the path's folders instead.
 */
#include "shell/assets/XChecklist.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace shell {
namespace {

using testsupport::LogCapture;
using Rule = XChecklist::BundlePackRuleDefine;

std::shared_ptr<XChecklist::Bundle> bundle(std::string name, std::uint32_t checksum = 1) {
  auto b = std::make_shared<XChecklist::Bundle>();
  b->name = std::move(name);
  b->checksum = checksum;
  return b;
}

std::shared_ptr<XChecklist::SpritePack> spritePack(std::string name, std::vector<std::string> packable) {
  auto p = std::make_shared<XChecklist::SpritePack>();
  p->name = std::move(name);
  p->packable = std::move(packable);
  return p;
}

// Goes through the constructor that ends the directory with a slash, so such a rule matches whole
// folder names only.
std::shared_ptr<XChecklist::BundlePackRule> rule(std::string directory, Rule define) {
  return std::make_shared<XChecklist::BundlePackRule>(std::move(directory), define);
}

TEST(XChecklistRecords, NamesAndRuleDirectories) {
  // The largest 32-bit checksum must print as unsigned; as a signed number the suffix would be -1.
  EXPECT_EQ(bundle("ui_login", 4294967295u)->FullName(), "ui_login.4294967295");
  EXPECT_EQ(bundle("base", 0)->FullName(), "base.0");
  EXPECT_EQ(XChecklist::BundlePackRule("assets/ui", Rule::PackToRootFolder).directory, "assets/ui/");
  EXPECT_EQ(XChecklist::BundlePackRule("assets/ui/", Rule::PackToRootFolder).directory, "assets/ui/");
  EXPECT_EQ(XChecklist::BundleDefaultPackRule().directory, "/");
  EXPECT_EQ(XChecklist::BundleDefaultPackRule().rule, Rule::PackOneByOne);
  EXPECT_EQ(XChecklist::Script().Type(), XChecklist::RecordType::Script);
}

TEST(XChecklist, RecordsAreSharedWithTheConfigTheyCameFrom) {
  auto config = XChecklist::XChecklistConfig::Parse(
      R"({"bundles":[{"name":"b","location":2}],"scripts":[{"name":"s"}],"version":9})");
  ASSERT_TRUE(config);
  auto checklist = XChecklist::CreateEmpty();
  ASSERT_TRUE(checklist->_ParseContent(*config));
  EXPECT_EQ(checklist->Version(), 9);
  // Compares pointers, not contents: checklist and config hold the same record, which is why the
  // location changed through the config below shows up in the checklist.
  EXPECT_EQ(checklist->GetPack("b"), config->bundles[0]);
  EXPECT_EQ(checklist->GetScript("s"), config->scripts[0]);
  config->bundles[0]->location = XChecklist::Location::Data;
  EXPECT_EQ(checklist->GetPack("b")->location, XChecklist::Location::Data);
  EXPECT_EQ(checklist->ToConfig().bundles[0], config->bundles[0]);
}

TEST(XChecklist, AddClearAndLookups) {
  auto checklist = XChecklist::CreateEmpty();
  // Held by reference across the adds and the Clear, so the later checks also prove that the table
  // is emptied in place and not replaced.
  const auto& packs = checklist->GetPacks();
  ASSERT_TRUE(checklist->Add(bundle("a")));
  ASSERT_TRUE(checklist->Add(bundle("b")));
  std::string error;
  // The name alone makes a duplicate; the different checksum doesn't help.
  EXPECT_FALSE(checklist->Add(bundle("a", 2), &error));
  EXPECT_EQ(error, "bundle \"a\" is listed twice");
  EXPECT_EQ(checklist->GetPack("a")->checksum, 1u) << "the first record stays";
  // A bundle's name becomes part of its file name, so "../a" would lead out of the bundle folder.
  EXPECT_FALSE(checklist->Add(bundle("../a"), &error)) << "records built in code are checked as well";
  EXPECT_EQ(packs.size(), 2u) << "GetPacks is the live table";
  EXPECT_EQ(packs.Values()[1]->name, "b") << "insertion order";
  EXPECT_EQ(checklist->GetPack("A"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(checklist->GetScript("a"), nullptr);
  EXPECT_EQ(checklist->GetScene("a"), nullptr);

  checklist->SetVersion(4);
  checklist->Add(rule("x/", Rule::DoNotPack));
  checklist->Add(spritePack("p", {"x"}));
  checklist->Clear();
  EXPECT_TRUE(packs.empty());
  EXPECT_TRUE(checklist->GetBundleRules().empty());
  EXPECT_EQ(checklist->GetSpritePack("p"), nullptr);
  // Clear has to empty the sprite index along with the packs, or this lookup would still find the
  // removed pack.
  EXPECT_EQ(checklist->FindPackBySprite("x"), nullptr);
  EXPECT_EQ(checklist->Version(), 4) << "Clear keeps the version";
}

TEST(XChecklist, SpriteListedByTwoPacksStaysWithTheFirst) {
  LogCapture log;
  auto checklist = XChecklist::CreateEmpty();
  ASSERT_TRUE(checklist->Add(spritePack("first", {"Images/icons", "Images/a.png"})));
  // The clash is logged but does not refuse the record: the second pack loses only the shared path
  // and still owns b.png.
  ASSERT_TRUE(checklist->Add(spritePack("second", {"Images/icons", "Images/b.png"})));
  EXPECT_EQ(log.count("Images/icons packed in muti file:first and second"), 1u);
  EXPECT_EQ(checklist->FindPackBySprite("Images/icons/x.png")->name, "first");
  EXPECT_EQ(checklist->FindPackBySprite("Images/b.png")->name, "second");
}

// A matching rule settles the name: the root rule uses its own directory, the parent rule the
// asset's folder, one-by-one the full path, and DoNotPack gives none. Slashes become underscores.
// With no match the asset is packed one by one, as "zzz/a" shows.
TEST(XChecklist, BundleNameFollowsTheFirstMatchingRule) {
  const XChecklist::BundleRules rules = {
      rule("assets/art/ui/", Rule::PackToRootFolder),
      rule("assets/bundledres/prefabs/", Rule::PackToParentFolder),
      rule("assets/bundledres/raw/", Rule::DoNotPack),
      std::make_shared<XChecklist::BundlePackRule>(),  // "/" never prefixes a normalised path
      rule("Assets/Upper/", Rule::PackToRootFolder),  // rules compare case-sensitively
      rule("assets/bundledres/", Rule::PackOneByOne),
      rule("assets/", Rule::DoNotPack),  // shadowed by the rules before it for bundledres paths
  };
  // Skips the constructor's slash, leaving a plain string prefix: "assets/sc" then matches both
  // "assets/scene/battle" and "assets/scx".
  auto fromFile = [](std::string directory, Rule define) {
    auto r = std::make_shared<XChecklist::BundlePackRule>();
    r->directory = std::move(directory);  // as read from a file: no "/" added
    r->rule = define;
    return r;
  };
  // These cover odd directories: outer slashes are trimmed from the name, so "/assets/x//" gives
  // "assets_x", and a rule value outside the enum gives no bundle.
  const XChecklist::BundleRules bareRules = {
      fromFile("assets/sc", Rule::PackToRootFolder),
      fromFile("/assets/x//", Rule::PackToRootFolder),
      fromFile("n", Rule::PackToParentFolder),
      fromFile("odd", static_cast<Rule>(7)),
  };
  struct Case {
    const XChecklist::BundleRules* rules;
    const char* path;
    // Nullopt means not packed, which differs from an empty name: "noslash" matches the parent
    // rule "n" but has no folder, so its name is "".
    std::optional<std::string> bundle;
  };
  const XChecklist::BundleRules none;
  const Case cases[] = {
      {&none, "assets/art/ui/login", "assets_art_ui_login"},
      {&rules, "assets/art/ui/login", "assets_art_ui"},
      {&rules, "assets/art/ui/deep/er", "assets_art_ui"},
      {&rules, "assets/art/uix/y", std::nullopt},  // not under assets/art/ui/: falls to assets/
      {&rules, "assets/bundledres/prefabs/hero/body", "assets_bundledres_prefabs_hero"},
      {&rules, "assets/bundledres/prefabs/top", "assets_bundledres_prefabs"},
      {&rules, "assets/bundledres/raw/data", std::nullopt},
      {&rules, "assets/bundledres/textures/a", "assets_bundledres_textures_a"},
      {&rules, "assets/other/x", std::nullopt},
      {&rules, "assets/upper/x", std::nullopt},
      {&rules, "Assets/Upper/x", "assets_upper"},
      {&rules, "zzz/a", "zzz_a"},
      {&bareRules, "assets/scene/battle", "assets_sc"},
      {&bareRules, "assets/scx", "assets_sc"},
      {&bareRules, "/assets/x//y", "assets_x"},
      {&bareRules, "noslash", ""},
      {&bareRules, "n/a/b", "n_a"},
      {&bareRules, "odd/x", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XChecklist::GetBundleNameByAsset(c.path, *c.rules), c.bundle) << c.path;
  }
}

TEST(XChecklist, AssetPathsAreNormalisedAndMemoised) {
  // Letters are lowered and the last extension is cut, but only after the last slash. The dot in
  // "My.Folder" therefore stays, and "b.c.D" loses just ".D".
  EXPECT_EQ(XChecklist::NormaliseAssetPath("Assets/Art/UI/Login.png"), "assets/art/ui/login");
  EXPECT_EQ(XChecklist::NormaliseAssetPath("Assets/My.Folder/File"), "assets/my.folder/file");
  EXPECT_EQ(XChecklist::NormaliseAssetPath("a/b.c.D"), "a/b.c");
  EXPECT_EQ(XChecklist::NormaliseAssetPath("plain"), "plain");

  auto checklist = XChecklist::CreateEmpty();
  ASSERT_TRUE(checklist->Add(bundle("assets_art_ui_login")));
  EXPECT_EQ(checklist->GetBundleNameByAsset("Assets/Art/UI/Login.png"), "assets_art_ui_login");
  EXPECT_EQ(checklist->FindBundleByAsset("assets/art/ui/login"), checklist->GetPack("assets_art_ui_login"));
  // The rules still give this path a name, "assets_art_ui_logout", but no such bundle is listed.
  EXPECT_EQ(checklist->FindBundleByAsset("Assets/Art/UI/Logout.png"), nullptr) << "a name with no bundle";

  // The memo follows the rules: a rule added later is not hidden by an earlier answer.
  checklist->Add(rule("assets/art/", Rule::DoNotPack));
  // The same path was answered above, so a stale memo would still return "assets_art_ui_login".
  // The bundle itself remains listed; only the way to it is gone.
  EXPECT_EQ(checklist->GetBundleNameByAsset("Assets/Art/UI/Login.png"), std::nullopt);
  EXPECT_EQ(checklist->FindBundleByAsset("Assets/Art/UI/Login.png"), nullptr);
}

// The lookup tries the sprite's path, then each parent folder: "icons/sub/deeper/b.png" climbs
// through "deeper" and "sub" to "icons". A nearer listing wins, hence "small" for its own folder.
// Whole folder names are compared, so "iconsx" finds nothing.
TEST(XChecklist, SpritePackIsFoundThroughTheNearestListedAncestor) {
  auto checklist = XChecklist::CreateEmpty();
  ASSERT_TRUE(checklist->Add(spritePack("icons", {"Assets/ArtRes/Images/icons", "Assets/ArtRes/Images/misc/star.png"})));
  ASSERT_TRUE(checklist->Add(spritePack("small", {"Assets/ArtRes/Images/icons/small"})));
  ASSERT_TRUE(checklist->Add(spritePack("root", {"/top"})));
  struct Case {
    const char* sprite;
    const char* pack;  // null: none
  };
  const Case cases[] = {
      {"Assets/ArtRes/Images/icons/a.png", "icons"},
      {"Assets/ArtRes/Images/icons/sub/deeper/b.png", "icons"},
      {"Assets/ArtRes/Images/icons/small/c.png", "small"},
      {"Assets/ArtRes/Images/icons", "icons"},
      {"Assets/ArtRes/Images/iconsx/a.png", nullptr},
      {"Assets/ArtRes/Images/misc/star.png", "icons"},
      {"Assets/ArtRes/Images/misc/moon.png", nullptr},
      {"assets/artres/images/icons/a.png", nullptr},  // the path is taken as passed
      {"/top", "root"},
      {"/top/x.png", "root"},
      {"/other", nullptr},
      {"plain", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto pack = checklist->FindPackBySprite(c.sprite);
    EXPECT_EQ(pack ? pack->name : "<none>", c.pack ? c.pack : "<none>") << c.sprite;
  }
}

}  // namespace
}  // namespace shell
