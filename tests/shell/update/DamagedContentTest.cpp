// Installed content damaged on the device: it is never run half-complete, the shipped content serves,
// and the next honest update fetches what is damaged or missing even though the version has not changed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "shell/assets/BundleRuntimeManager.h"
#include "shell/assets/DamagedFiles.h"
#include "shell/assets/XLoader.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/kit/PhoneKit.h"
#include "shell/lua/LuaFileLoader.h"
#include "shell/update/XUpdater.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;
using shell::DamagedFiles;
using shell::LuaFileLoader;
using shell::XLoader;

// Used in both directions: it turns plain Lua into the bytes stored in a file, and
// expectWholeContent applies it to those stored bytes to get the text that Load must return.
std::string scrambled(std::string text) { return LuaFileLoader::D(text); }

// Sets up a device with version 1 in the package and version 2 installed, while the server offers
// version 2 again. An update therefore has no version change to react to, and whatever it fetches
// is fetched because of the damage.
class DamagedContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prepareDevice();
    // The package ships version 1; version 2 is installed and is what the server offers.
    shipChecklist(1, shipped);
    for (const auto& file : shipped)
      writeFile(engine::files::join(shell::Defines::StreamingAssetsPath(), file.serverPath()), file.bytes);
    install(installed);
    server.publish(2, installed);
    server.gateway(gatewayJson(2));
  }
  // The current checklist is static; without this the next test would begin with the one loaded
  // here.
  void TearDown() override { XLoader::CurrentCheckList.reset(); }

  // Version 2 installed; `inPackage` are records the package holds (the rest are downloaded files).
  void install(const std::vector<Content>& files, const std::vector<std::string>& inPackage = {}) {
    // Writes the files and a checklist first. The checklist is then written again below with the
    // locations changed, so a record moved to the package still has its file in persistent storage
    // until the caller removes it.
    installChecklist(2, files);
    auto config = makeConfig(2, files, XChecklist::Location::Data);
    for (const auto& record : config.scripts)
      if (std::find(inPackage.begin(), inPackage.end(), record->name.str()) != inPackage.end())
        record->location = XChecklist::Location::Streaming;
    writeFile(engine::files::join(shell::Defines::PersistentDataPath(), "checklist"), config.ToJson(false));
  }

  // Script records are named by this key and not by the module name, so "main" has to pass through
  // it before it can match a record.
  static std::string key(const char* module) { return LuaFileLoader::ScriptKey(module); }

  // Every script of the current checklist loads: the content that runs is whole.
  void expectWholeContent(int32_t version) {
    ASSERT_TRUE(XLoader::CurrentCheckList);
    EXPECT_EQ(XLoader::CurrentCheckList->Version(), version);
    for (const auto& script : XLoader::CurrentCheckList->GetScripts()) {
      // A package record is accepted without looking for its file. A downloaded one must be a
      // regular file, so a folder standing under its name does not pass.
      EXPECT_TRUE(script->location == XChecklist::Location::Streaming || fs::is_regular_file(script->ExternalFolder() + "/" + script->FullName()))
          << script->name;
    }
    const auto& files = version == 1 ? shipped : installed;
    // The text of main differs between the versions, so loading it proves which content runs,
    // beyond the version number in the checklist.
    EXPECT_EQ(LuaFileLoader::Load("main"), std::optional<std::string>(scrambled(files[0].bytes)));
  }

  UpdateStage update() {
    LuaUpdateRun run;
    run.beginUpdate();
    EXPECT_TRUE(run.runToEnd(world));
    // A run that reports no final stage becomes None, which fails the caller's comparison with
    // Finish.
    return run.finalStage().value_or(UpdateStage::None);
  }

  engine::testing::World world;
  testsupport::LogCapture log;
  ContentServer server;
  // Tests refer to these lists by position: 0 is the main script, 1 the hero bundle and, in the
  // installed list, 2 a script that the package does not hold.
  const std::vector<Content> shipped = {Content::script(key("main"), scrambled("return 'shipped'")),
                                        Content::bundle("hero", randomBytes(2000, 1))};
  const std::vector<Content> installed = {Content::script(key("main"), scrambled("return 'installed v2'")),
                                          Content::bundle("hero", randomBytes(3000, 2)),
                                          Content::script(key("extra"), scrambled("return 'extra'"))};
};

// Each case goes through the same round: install version 2 and start once on it, damage it, start
// again and get version 1, update, then start on version 2 with its original bytes. Cases with a
// firstLoad have the damage found by a load during the session; in the others the next start finds
// it.
TEST_F(DamagedContentTest, DamagedInstalledFilesAreNeverRunAndComeAgainWithTheNextUpdate) {
  const auto overwrite = [](const Content& file) {
    std::string bytes = file.bytes;
    // Flipping one bit in each byte changes the whole file but not its length, for example 'r'
    // (0x72) to 'R' (0x52), so it takes a checksum to notice.
    for (auto& c : bytes) c = static_cast<char>(c ^ 0x20);
    writeFile(file.persistentPath(), bytes);
  };
  const auto byFolder = [](const Content& file) {
    fs::remove(file.persistentPath());
    // The inner folder makes the obstacle non-empty, so a plain remove of the path would fail and
    // the repair has to move it out of the way.
    fs::create_directories(file.persistentPath() + "/photos");
  };
  // A damaged script must give no text at all. The failed load is also what writes the log line
  // that the case expects.
  const auto loadScript = [] { EXPECT_FALSE(LuaFileLoader::Load("main")); };
  const auto loadBundle = [] {
    auto record = XLoader::CurrentCheckList->GetPack("hero");
    EXPECT_FALSE(shell::BundleRuntimeManager::Instance().LoadAsset(*record, "a.txt", ""));
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::function<void()> firstLoad;  // what finds the damage while the installed content runs; none: the boot check does
    std::string logLine;
  };
  const std::string persistent = shell::Defines::PersistentDataPath();
  const std::vector<Case> cases = {
      {"script overwritten, same length", [&] { overwrite(installed[0]); }, loadScript,
       "[DamagedFiles] scripts/" + installed[0].storedName() + " is damaged (module main: its CRC-32 is"},
      {"bundle overwritten, same length", [&] { overwrite(installed[1]); }, loadBundle,
       "[DamagedFiles] bundle/" + installed[1].storedName() + " is damaged (it does not open; its CRC-32 is"},
      {"script deleted", [&] { fs::remove(installed[0].persistentPath()); }, nullptr,
       "1 file missing (scripts/" + installed[0].storedName() + ")"},
      {"bundle deleted", [&] { fs::remove(installed[1].persistentPath()); }, nullptr,
       "1 file missing (bundle/" + installed[1].storedName() + ")"},
      {"script replaced by a folder", [&] { byFolder(installed[0]); }, nullptr, "1 file missing (scripts/"},
      {"bundle replaced by a folder", [&] { byFolder(installed[1]); }, nullptr, "1 file missing (bundle/"},
      {"bundle folder replaced by a file",
       [&] {
         // With a plain file under the folder's name, no bundle path below it can exist or be
         // created until the file is moved.
         fs::remove_all(persistent + "/bundle");
         writeFile(persistent + "/bundle", "my notes");
       },
       nullptr, "the data folder's \"bundle\" is not a folder"},
      {"scripts folder replaced by a file",
       [&] {
         fs::remove_all(persistent + "/scripts");
         writeFile(persistent + "/scripts", "my notes");
       },
       nullptr, "the data folder's \"scripts\" is not a folder"},
      {"package rebuilt without a file the installed checklist takes from it",
       [&] {
         // The record for extra now says that its file is in the package, which never held it, and
         // the downloaded copy is removed as well. The update has to fetch it into persistent
         // storage.
         install(installed, {key("extra")});
         fs::remove(installed[2].persistentPath());
       },
       nullptr, "1 file gone from the application package (scripts/" + installed[2].storedName() + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a file or a folder alike, so it clears what either kind of case left. An
    // old moved_aside would let the last check of a later case pass without anything having been
    // moved.
    fs::remove_all(persistent + "/bundle");
    fs::remove_all(persistent + "/scripts");
    fs::remove_all(persistent + "/moved_aside");
    install(installed);
    // A start that found the installed content whole, long enough ago that its check was stamped.
    const auto past = fs::file_time_type::clock::now() - std::chrono::seconds(10);
    // The folders of both roots and the checklist are dated 10 seconds back, because the files
    // were written a moment ago and the start below must leave its content_checked stamp.
    for (const auto& path : {persistent + "/bundle", persistent + "/scripts", persistent + "/checklist",
                             shell::Defines::StreamingAssetsPath() + "/bundle", shell::Defines::StreamingAssetsPath() + "/scripts"})
      fs::last_write_time(path, past);
    XLoader::Initialize(true);
    ASSERT_EQ(XLoader::CurrentCheckList->Version(), 2);
    // The stamp has to exist before the damage, so that the second start is tested against content
    // already marked as checked.
    ASSERT_TRUE(fs::exists(persistent + "/content_checked"));
    // Drops what the set-up and the first start logged, so the lines looked for below come from
    // the damage.
    log.clear();
    c.damage();
    if (c.firstLoad) c.firstLoad();
    // The offline start: the installed content is not whole, so the shipped one serves.
    XLoader::Initialize(true);
    expectWholeContent(1);
    // Checked after the second start because the line may come from the load or from the start,
    // depending on the case. The expected text is a part of the line, cut off before values such
    // as the checksum.
    EXPECT_TRUE(log.contains(c.logLine));
    EXPECT_TRUE(log.containsError("[XLoader.Initialize] the installed content is not whole, the shipped one serves:"));
    EXPECT_TRUE(DamagedFiles::Any());

    // An honest update of the same version mends it; nothing that was in the way is lost.
    ASSERT_EQ(update(), UpdateStage::Finish);
    // The finished update must also empty the record; entries left behind would still mark the
    // mended files as damaged.
    EXPECT_FALSE(DamagedFiles::Any());
    XLoader::Initialize(true);
    expectWholeContent(2);
    for (const auto& file : installed) EXPECT_EQ(readFile(file.persistentPath()), file.bytes) << file.name;
    // The shared text "replaced by a f" picks out the four cases where a folder or a file stood in
    // the way. Those obstacles must turn up in moved_aside; the other cases have nothing to move.
    if (std::string_view(c.name).find("replaced by a f") != std::string_view::npos) {
      EXPECT_FALSE(fs::is_empty(persistent + "/moved_aside"));
    }
  }
}

}  // namespace
}  // namespace updatetest
