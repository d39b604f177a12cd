// What a successful pack writes: the trees, the checklists, the script and bundle files, the gateway.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>

#include "pack/GatewayFile.h"
#include "pack/PackContent.h"
#include "platform/assets/BundleArchive.h"
#include "platform/assets/BundlePrefix.h"
#include "shell/assets/AssetKit.h"
#include "shell/core/Defines.h"
#include "support/TempDir.h"
#include "tools/pack/PackTestSupport.h"

namespace {
namespace fs = std::filesystem;
using namespace packtest;
using shell::XChecklist;
using Location = XChecklist::Location;

// Packs the basic fixture afresh for each test and loads the two checklists that one pack writes:
// one for the files shipped in the package, one for those on the server.
class PackOutputTest : public ::testing::Test {
 protected:
  // The checks sit in SetUp, not in a constructor, because ASSERT macros return from the function
  // and need it to be void. A fatal failure here also skips the test body, so tests may use both
  // checklists without a null check.
  void SetUp() override {
    auto result = pack::packContent(fixtureSource("basic").string(), out());
    ASSERT_TRUE(result.ok()) << describe(result);
    packageChecklist = loadChecklist(out() + "/package/checklist");
    // The file name ends in the fixture's version, 7.
    serverChecklist = loadChecklist(out() + "/server/android2/checklist.7");
    ASSERT_TRUE(packageChecklist && serverChecklist);
  }
  std::string out() const { return dir.path() + "/out"; }

  testsupport::TempDir dir;
  std::shared_ptr<XChecklist> packageChecklist;
  std::shared_ptr<XChecklist> serverChecklist;
};

// Keeps the table's order, so comparing the result with a list checks the order of the records as
// well as their names.
std::vector<std::string> namesOf(const auto& table) {
  std::vector<std::string> names;
  for (const auto& record : table) names.push_back(record->name);
  return names;
}

TEST_F(PackOutputTest, SameInputGivesByteIdenticalTrees) {
  auto first = readTree(out());
  EXPECT_FALSE(first.empty());

  // Another folder, and the same folder after a build of other content: no file of that build stays.
  testsupport::TempDir other;
  ASSERT_TRUE(pack::packContent(fixtureSource("basic").string(), other.path()).ok());
  EXPECT_EQ(readTree(other.path()), first);

  copyTree(fixtureSource("basic"), dir / "changed");
  // One added file and one changed file: the first leaves a script that the original content
  // doesn't have, the second gives a bundle different bytes.
  writeFile(dir / "changed/lua/extra.lua", "return 1\n");
  writeFile(dir / "changed/assets/imagev1/icon.png", "not the same bytes");
  ASSERT_TRUE(pack::packContent(dir / "changed", out()).ok());
  // Shows that the changed build really altered the folder; otherwise the comparison after the
  // next pack would prove nothing about cleaning up.
  EXPECT_NE(readTree(out()), first);
  ASSERT_TRUE(pack::packContent(fixtureSource("basic").string(), out()).ok());
  EXPECT_EQ(readTree(out()), first);

  // The fixture the build made with packtool, in another process.
  EXPECT_EQ(readTree(fs::path(GS_BINARY_DIR) / "fixtures/basic"), first);
}

TEST_F(PackOutputTest, ChecklistNamesBundlesByThePackRules) {
  EXPECT_EQ(packageChecklist->Version(), 7);
  // By default a bundle takes its asset's path without the extension, with "_" between folder and
  // file: materials/hero.mat gives materials_hero. A rule can gather a folder instead, as with
  // "sound", which holds both hit.wav and jump.wav.
  EXPECT_EQ(namesOf(packageChecklist->GetPacks()),
            (std::vector<std::string>{"config_hero", "config_strings", "imagev1_hero_skin", "imagev1_icon",
                                      "materials_hero", "mods_dlc", "prefab_hero", "scene_arena",
                                      "scene_town", "sound", "spriteatlas"}));
  // The rules go into the checklist as written, so the shell finds every asset where the pack put it.
  const auto& rules = packageChecklist->GetBundleRules();
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_EQ(rules[2]->directory, "mods/dlc/");
  EXPECT_EQ(rules[2]->rule, XChecklist::BundlePackRuleDefine::PackToRootFolder);
  EXPECT_EQ(rules[3]->rule, XChecklist::BundlePackRuleDefine::DoNotPack);
  // The mixed case is deliberate: lookup must find the bundle whatever the case of the path.
  EXPECT_EQ(packageChecklist->GetBundleNameByAsset("Materials/Hero.mat"), "materials_hero");
  EXPECT_EQ(packageChecklist->GetBundleNameByAsset("sound/jump.wav"), "sound");
  // An asset left out by a rule has no bundle name at all, rather than an empty one.
  EXPECT_EQ(packageChecklist->GetBundleNameByAsset("editor/notes.txt"), std::nullopt);
}

TEST_F(PackOutputTest, BundleRecordsCarryTypesLocationsAndDependencies) {
  auto pack = [&](const char* name) { return packageChecklist->GetPack(name); };
  EXPECT_EQ(pack("scene_town")->cacheType, XChecklist::CacheType::InScene);
  EXPECT_EQ(pack("sound")->cacheType, XChecklist::CacheType::None);
  EXPECT_EQ(pack("prefab_hero")->cacheType, XChecklist::CacheType::AllTime);
  EXPECT_EQ(pack("mods_dlc")->bundleType, XChecklist::BundleType::Mod);
  // The package doesn't contain Mod bundles, so its checklist marks this one Undownload, while a
  // Base bundle, which is there, is Streaming.
  EXPECT_EQ(pack("mods_dlc")->location, Location::Undownload);
  EXPECT_EQ(pack("prefab_hero")->bundleType, XChecklist::BundleType::Base);
  EXPECT_EQ(pack("prefab_hero")->location, Location::Streaming);

  // Direct and indirect references: the shell opens dependencies one level deep.
  EXPECT_EQ(pack("config_hero")->dependencies,
            (std::vector<std::string>{"imagev1_hero_skin", "imagev1_icon", "materials_hero", "prefab_hero"}));
  // This image bundle is also in config_hero's list above, beside materials_hero itself, so
  // whoever opens config_hero needn't read the list here.
  EXPECT_EQ(pack("materials_hero")->dependencies, (std::vector<std::string>{"imagev1_hero_skin"}));
  EXPECT_EQ(pack("spriteatlas")->dependencies, std::nullopt);  // references inside its own bundle
  // No dependencies means an absent value, not an empty list.
  EXPECT_EQ(pack("prefab_hero")->dependencies, std::nullopt);
}

TEST_F(PackOutputTest, ScenesAndSpritePacksAreListed) {
  ASSERT_EQ(packageChecklist->GetScenes().size(), 2u);
  // The key is the "name" in the scene document, with its capital letter, while the bundle is
  // named after the file, town.scene.
  EXPECT_EQ(packageChecklist->GetScene("Town")->inBundle, "scene_town");
  EXPECT_EQ(packageChecklist->GetScene("arena")->inBundle, "scene_arena");  // no "name": the file's

  auto ui = packageChecklist->GetSpritePack("ui_common");
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->realName, "spriteatlas/ui_common.spriteatlas");
  // Looking up an image by its path must lead to the same record as looking up the atlas by name.
  EXPECT_EQ(packageChecklist->FindPackBySprite("imagev1/ui/btn_ok.png"), ui);
}

// Checks each tree in both directions: every record that should have a file matches it in checksum
// and size, and every file on disk belongs to such a record.
TEST_F(PackOutputTest, EveryRecordNamesItsStoredFile) {
  // `present` is the location that records carry in this tree when their file is there: Streaming
  // in the package, Data on the server.
  struct Tree {
    std::string folder;
    std::shared_ptr<XChecklist> checklist;
    Location present;
  };
  for (const Tree& tree : {Tree{out() + "/package", packageChecklist, Location::Streaming},
                           Tree{out() + "/server/android2", serverChecklist, Location::Data}}) {
    SCOPED_TRACE(tree.folder);
    std::set<std::string> expectedBundles;
    for (const auto& bundle : tree.checklist->GetPacks()) {
      bool mod = bundle->bundleType == XChecklist::BundleType::Mod;
      EXPECT_EQ(bundle->location, mod ? Location::Undownload : tree.present) << bundle->name;
      // The server tree doesn't take this branch, so there a Mod bundle must have its file even
      // though its location is still Undownload.
      if (mod && tree.present == Location::Streaming) continue;  // Mod bundles are never shipped
      expectedBundles.insert(bundle->FullName());
      std::string path = tree.folder + "/bundle/" + bundle->FullName();
      // Checksum and size cover the file as stored, name prefix included, not just the archive
      // inside it.
      EXPECT_EQ(shell::AssetKit::ComputeFileChecksum(path), bundle->checksum) << path;
      EXPECT_EQ(fs::file_size(path), bundle->size) << path;
    }
    std::set<std::string> expectedScripts;
    for (const auto& script : tree.checklist->GetScripts()) {
      // Scripts have no Mod exception: each one is present in both trees.
      EXPECT_EQ(script->location, tree.present);
      expectedScripts.insert(script->FullName());
      std::string path = tree.folder + "/scripts/" + script->FullName();
      EXPECT_EQ(shell::AssetKit::ComputeFileChecksum(path), script->checksum) << path;
      EXPECT_EQ(fs::file_size(path), script->size) << path;
    }
    std::set<std::string> bundleFiles, scriptFiles;
    for (const auto& entry : fs::directory_iterator(tree.folder + "/bundle"))
      bundleFiles.insert(entry.path().filename());
    for (const auto& entry : fs::directory_iterator(tree.folder + "/scripts"))
      scriptFiles.insert(entry.path().filename());
    // Comparing whole sets also catches stray files that no record names, which the loops above
    // can't see.
    EXPECT_EQ(bundleFiles, expectedBundles);
    EXPECT_EQ(scriptFiles, expectedScripts);
  }
  // Both checklists describe the same files.
  for (const auto& bundle : packageChecklist->GetPacks()) {
    // A differing checksum would mean that the two trees hold different builds of the same bundle.
    EXPECT_EQ(serverChecklist->GetPack(bundle->name)->checksum, bundle->checksum);
  }
  EXPECT_EQ(namesOf(serverChecklist->GetScripts()), namesOf(packageChecklist->GetScripts()));
  // The one bundle missing from the package must be available for download from the server.
  EXPECT_TRUE(
      fs::exists(out() + "/server/android2/bundle/" + packageChecklist->GetPack("mods_dlc")->FullName()));
}

TEST_F(PackOutputTest, ScriptsAreNamedByModuleKeyAndDescrambleToTheirSources) {
  ASSERT_EQ(packageChecklist->GetScripts().size(), 2u);
  const std::string& key = shell::Defines::ScriptKey;
  // The descrambling loop below has this length written into it as 7, so a key of another size
  // must stop the test here.
  ASSERT_EQ(key.size(), 7u);
  for (const auto& [module, source] :
       {std::pair{"ui+main", "lua/ui/main.lua"}, std::pair{"auto_update", "lua/auto_update.lua"}}) {
    // The record's name is the MD5 sum of the module key. The key is the path below lua/ without
    // its extension and with "+" between the parts: lua/ui/main.lua gives ui+main.
    auto record = packageChecklist->GetScript(shell::AssetKit::Md5Sum(module));
    ASSERT_TRUE(record) << module;
    std::string stored = readFile(out() + "/package/scripts/" + record->FullName());
    std::string original = readFile(fixtureSource("basic") / source);
    // Without this check, scripts compared only after the XOR could hide what form they are stored
    // in.
    EXPECT_NE(stored, original);
    // The key repeats every 7 bytes, so byte 7 is combined with key[0] again. XOR with the same
    // byte undoes itself, so this one step turns stored bytes back into source. The operands are
    // promoted to int, hence the cast.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<char>(stored[i] ^ key[i % 7]);
    EXPECT_EQ(stored, original) << module;
  }
}

TEST_F(PackOutputTest, BundleFilesOpenAfterTheirNamePrefix) {
  // Expected entries for each bundle, in archive order. They cover a single asset, a gathered
  // folder, an atlas stored with its image, and a scene.
  const std::map<std::string, std::vector<std::string>> entries = {
      {"config_hero", {"assets/bundledres/config/hero.asset"}},
      {"sound", {"assets/bundledres/sound/hit.wav", "assets/bundledres/sound/jump.wav"}},
      {"spriteatlas",
       {"assets/bundledres/spriteatlas/ui_common.png",
        "assets/bundledres/spriteatlas/ui_common.spriteatlas"}},
      {"scene_town", {"assets/bundledres/scene/town.scene"}},
  };
  for (const auto& [name, names] : entries) {
    auto record = packageChecklist->GetPack(name);
    std::string path = out() + "/package/bundle/" + record->FullName();
    std::string prefix;
    // The braces build a string of two characters; parentheses would read them as a count and a
    // character. "sound" becomes 10 bytes, each letter followed by a zero.
    for (char c : name) prefix += std::string{c, '\0'};  // UTF-16LE of an ASCII name
    EXPECT_EQ(readFile(path).substr(0, prefix.size()), prefix) << name;

    std::string error;
    // The prefix length follows from the bundle's name alone, so a reader must know the name
    // before it can open the file.
    auto archive = engine::BundleArchive::open(path, engine::BundlePrefix::length(name), &error);
    ASSERT_TRUE(archive) << name << ": " << error;
    EXPECT_EQ(archive->names(), names);
  }
  // The offset is spelled out as 10, two bytes for each of the five letters, so this doesn't
  // depend on BundlePrefix::length agreeing with the writer.
  auto archive = engine::BundleArchive::open(
      out() + "/package/bundle/" + packageChecklist->GetPack("sound")->FullName(), 10, nullptr);
  ASSERT_TRUE(archive);
  // An asset's bytes go into the archive unchanged.
  EXPECT_EQ(archive->read("assets/bundledres/sound/hit.wav", nullptr),
            readFile(fixtureSource("basic") / "assets/sound/hit.wav"));
}

TEST_F(PackOutputTest, GatewayFileCarriesTheVersion) {
  rapidjson::Document gateway;
  gateway.Parse(readFile(out() + "/server/brightmoor_entrance.json").c_str());
  // Fatal, because rapidjson's member access below requires an object.
  ASSERT_TRUE(gateway.IsObject());
  EXPECT_EQ(gateway["resVersion"].GetInt(), 7);
  EXPECT_STREQ(gateway["minAppVersion"].GetString(), "0.0.0");
  // Both platform sections must be there as objects, even if they hold nothing.
  EXPECT_TRUE(gateway["Android"].IsObject());
  EXPECT_TRUE(gateway["iOS"].IsObject());
}

TEST(GatewayFileTest, SetsResVersionAndKeepsSections) {
  struct Case {
    const char* source;  // nullptr: no gateway.json
    const char* expected;
  };
  // All cases build version 5. The defaults for minAppVersion and maintenanceTimeStamp appear only
  // when there is no source file; a source without them doesn't gain them. Platform sections are
  // added one by one: where iOS exists, it keeps its content and only Android is appended. In the
  // AndroidOfficial case the top-level resVersion goes from 4 to 5 while the section's 3 stays.
  const Case cases[] = {
      {nullptr, R"({"resVersion":5,"minAppVersion":"0.0.0","maintenanceTimeStamp":0,"Android":{},"iOS":{}})"},
      {R"({"resVersion": 1, "contactUSUrl": "mailto:x"})",
       R"({"resVersion":5,"contactUSUrl":"mailto:x","Android":{},"iOS":{}})"},
      // A section may hold a channel on an older version; only the top level follows the build.
      {R"({"minAppVersion": "1.2.0", "AndroidOfficial": {"resVersion": 3}, "resVersion": 4})",
       R"({"resVersion":5,"minAppVersion":"1.2.0","AndroidOfficial":{"resVersion":3},"Android":{},"iOS":{}})"},
      // One device section must not lock every other device out: the platform sections are still added.
      {R"({"device-1": {"resVersion": 2}})", R"({"resVersion":5,"device-1":{"resVersion":2},"Android":{},"iOS":{}})"},
      {R"({"iOS": {"resUrl_ios": "https://cdn/"}})", R"({"resVersion":5,"iOS":{"resUrl_ios":"https://cdn/"},"Android":{}})"},
  };
  for (const Case& c : cases) {
    std::string error;
    // nullopt stands for a project without a gateway.json, which differs from a file with empty
    // content.
    auto text =
        pack::GatewayFile::Make(c.source ? std::optional<std::string>(c.source) : std::nullopt, 5, error);
    ASSERT_TRUE(text) << error;
    rapidjson::Document actual, expected;
    actual.Parse(text->c_str());
    expected.Parse(c.expected);
    // rapidjson compares objects without regard to member order, so the place of resVersion needs
    // the separate check that follows.
    EXPECT_TRUE(actual == expected) << *text;
    EXPECT_EQ(actual.MemberBegin()->name.GetString(), std::string("resVersion"));
  }
  std::string error;
  // Refused input gives no text and fills `error`: first a root that isn't an object, then a
  // platform name whose value isn't one.
  EXPECT_FALSE(pack::GatewayFile::Make(std::string("[1, 2]"), 5, error));
  EXPECT_NE(error.find("JSON object"), std::string::npos) << error;
  EXPECT_FALSE(pack::GatewayFile::Make(std::string(R"({"Android": 3})"), 5, error));
  EXPECT_NE(error.find("\"Android\" must be a section"), std::string::npos) << error;
}

// Values the shell reads with a type it cannot read them as would stop or silently hold back every client.
TEST(GatewayFileTest, RefusesParametersTheShellCannotRead) {
  struct Case {
    const char* source;
    const char* fragment;
  };
  // Top-level parameters and those inside a section follow the same type rules. For a section, the
  // message puts its name first, as in "Android": "resVersion". An array with one wrong element is
  // refused as a whole.
  const Case cases[] = {
      {R"({"minAppVersion": "1.x"})", "\"minAppVersion\" must be a version"},
      {R"({"minAppVersion": 1})", "\"minAppVersion\" must be a version"},
      {R"({"maintenanceTimeStamp": "soon"})", "\"maintenanceTimeStamp\" must be a whole number"},
      {R"({"Android": {"resVersion": "abc"}})", "\"Android\": \"resVersion\" must be a whole number"},
      {R"({"isAduitVersion": true})", "\"isAduitVersion\" must be a whole number"},
      {R"({"storeUrl": ["https://x"]})", "\"storeUrl\" must be a string"},
      {R"({"iOS": {"gameServerAddress": 7000}})", "\"iOS\": \"gameServerAddress\" must be a string"},
      {R"({"maintenanceExcludeUDIDS": "abc"})", "\"maintenanceExcludeUDIDS\" must be an array of strings"},
      {R"({"maintenanceExcludeUDIDS": ["abc", 1]})", "\"maintenanceExcludeUDIDS\" must be an array of strings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A fresh string for each case, so a message left by an earlier one can't satisfy the check.
    std::string error;
    EXPECT_FALSE(pack::GatewayFile::Make(std::string(c.source), 5, error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
  std::string error;
  // The accepted side of the same rules: a version may have a single part, the time may be zero
  // and the list may be empty. A parameter such as "custom", which has no rule here, may hold
  // mixed values.
  EXPECT_TRUE(pack::GatewayFile::Make(
      std::string(R"({"minAppVersion": "2", "maintenanceTimeStamp": 0, "maintenanceExcludeUDIDS": [],
                      "Android": {"minAppVersion": "1.2.3", "resVersion": 4, "custom": [1, "x"]}})"),
      5, error))
      << error;
}

TEST(PackDemoTest, HelloContentPacks) {
  testsupport::TempDir out;
  auto result = pack::packContent(demoSource("hello").string(), out.path());
  ASSERT_TRUE(result.ok()) << describe(result);
  auto checklist = loadChecklist(out / "package/checklist");
  ASSERT_TRUE(checklist);
  // The entry script is found by the MD5 sum of its module key, so this proves that the demo's
  // main script has the name the shell asks for.
  EXPECT_TRUE(checklist->GetScript(shell::AssetKit::Md5Sum(shell::Defines::LuaEntryFileName)));
  EXPECT_TRUE(checklist->FindBundleByAsset("prefab/hello.prefab"));
  EXPECT_TRUE(checklist->FindBundleByAsset("imagev1/hello.png"));
  EXPECT_TRUE(checklist->GetScene("Hello"));
}

}  // namespace
