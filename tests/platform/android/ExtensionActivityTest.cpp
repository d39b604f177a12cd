/*
 * Checks the class that ExtensionActivity installs into a JavaRuntime, mostly by calling its
 * static methods by name and sometimes by looking at the C++ object behind it. Each Model is a new
 * runtime with a new extension, so two Models over the same folders act as two runs of the
 * program, and whatever they agree on must come from files or the environment. The fixture points
 * the machine id, storage and network folders into a temporary directory, so a test shapes the
 * host by writing files before it makes a Model.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "platform/android/ExtensionActivity.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaRuntime.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using android::ExtensionActivity;
using android::JavaClass;
using android::JavaRuntime;
using Text = std::optional<std::string>;

constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";

// Creates missing parent folders and replaces earlier content, so a test can call it again to
// change the machine. The temporary stream closes at the end of the statement, so the text is in
// the file when this returns.
void write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

// One fresh Java layer with its own extension, as a new run of the program has.
struct Model {
  explicit Model(ExtensionActivity::Options options)
      : extension(std::make_shared<ExtensionActivity>(std::move(options))) {
    ExtensionActivity::install(runtime, extension);
  }
  JavaClass cls() { return JavaClass(runtime, ExtensionActivity::kClassName); }
  // A failed call throws in orThrow, so an empty Text from here means that the method itself
  // returned null.
  Text udid(const std::string& channel) { return cls().callStatic<Text>("DeviceUDID", channel).orThrow(); }

  JavaRuntime runtime;
  std::shared_ptr<ExtensionActivity> extension;
};

class ExtensionActivityTest : public ::testing::Test {
 protected:
  ExtensionActivity::Options options(bool withMachineId) {
    ExtensionActivity::Options o;
    o.machineIdPath = dir / "machine-id";
    o.storageFolder = dir / "storage";
    o.networkInterfacesFolder = dir / "net";
    // With false the file is left as it is, which lets a test write its own machine id, or none,
    // beforehand.
    if (withMachineId) write(o.machineIdPath, std::string(kMachineId) + "\n");
    return o;
  }

  testsupport::LogCapture log;
  testsupport::TempDir dir;
};

TEST_F(ExtensionActivityTest, IdentifierIsStableAcrossRunsAndHidesTheMachineId) {
  // The temporary Model dies at the end of the statement, so the second one cannot get its answer
  // from memory.
  const Text first = Model(options(true)).udid("larkspire");
  const Text second = Model(options(true)).udid("larkspire");
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(std::regex_match(*first, std::regex("[0-9a-f]{32}"))) << *first;
  EXPECT_NE(*first, kMachineId);
  EXPECT_NE(Model(options(true)).udid("other"), first);  // per channel

  write(dir / "machine-id", "fedcba9876543210fedcba9876543210");
  // options(true) would write kMachineId back over the changed file, hence false here.
  EXPECT_NE(Model(options(false)).udid("larkspire"), first);  // per machine
  EXPECT_FALSE(std::filesystem::exists(dir / "storage"));  // the machine id needs no stored secret
}

TEST_F(ExtensionActivityTest, HostMachineIdIsNeverTheIdentifier) {
  // machineIdPath keeps its default here, so this test runs against the identity of the real host.
  ExtensionActivity::Options o;
  o.storageFolder = dir / "storage";
  const Text a = Model(o).udid("larkspire");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, Model(o).udid("larkspire"));
  // Checked in both directions: the identifier must not occur in the file, nor the first 32
  // characters of the file in the identifier. Hosts without the file skip this part.
  if (std::optional<std::string> raw = engine::files::read("/etc/machine-id")) {
    EXPECT_EQ(raw->find(*a), std::string::npos);
    EXPECT_EQ(a->find(raw->substr(0, 32)), std::string::npos);
  }
}

TEST_F(ExtensionActivityTest, WithoutAMachineIdAStoredRandomSeedKeepsItStable) {
  // Each of these file contents has to count as having no machine id.
  for (const char* machineId : {"", "uninitialized\n", "00000000000000000000000000000000"}) {
    SCOPED_TRACE(machineId);
    // Without this, the second and third rounds would find the seed of the round before and prove
    // nothing about creating one.
    std::filesystem::remove_all(dir / "storage");
    write(dir / "machine-id", machineId);
    const Text first = Model(options(false)).udid("larkspire");
    ASSERT_TRUE(first);
    const std::string seedPath = dir / "storage/device_seed";
    const std::optional<std::string> seed = engine::files::read(seedPath);
    ASSERT_TRUE(seed);
    EXPECT_EQ(seed->find(*first), std::string::npos);  // the seed is the key, not the identifier
    // This Model starts with the seed file already there and has to derive the same identifier
    // from it.
    EXPECT_EQ(Model(options(false)).udid("larkspire"), first);
  }
  // A machine without any identity and a folder that cannot hold the seed gives none, not a passing id.
  std::filesystem::remove(dir / "machine-id");
  ExtensionActivity::Options o = options(false);
  // A regular file in place of the folder makes storing fail whatever the permissions are, so the
  // test also works for a privileged user.
  write(dir / "not-a-folder", "x");
  o.storageFolder = dir / "not-a-folder";
  EXPECT_EQ(Model(o).udid("larkspire"), std::nullopt);
  EXPECT_TRUE(log.containsError("cannot store the device seed"));
}

TEST_F(ExtensionActivityTest, DamagedSeedIsReplaced) {
  write(dir / "storage/device_seed", "short");
  const Text id = Model(options(false)).udid("larkspire");
  ASSERT_TRUE(id);
  EXPECT_TRUE(log.contains("is damaged"));
  // The replacement is 64 characters long, against 5 for the damaged one. The next line shows that
  // it was also saved: a new Model gets the same identifier.
  EXPECT_EQ(engine::files::read(dir / "storage/device_seed")->size(), 64u);
  EXPECT_EQ(Model(options(false)).udid("larkspire"), id);
}

TEST_F(ExtensionActivityTest, AndroidIdIsDerivedApartFromTheIdentifier) {
  Model m(options(true));
  const Text id = m.cls().callStatic<Text>("AndroidID").orThrow();
  ASSERT_TRUE(id);
  EXPECT_TRUE(std::regex_match(*id, std::regex("[0-9a-f]{16}")));
  // The Android id has 16 digits and the identifier 32, so whole strings would differ anyway; only
  // comparing the first 16 shows that one is not a cut-off copy of the other.
  EXPECT_NE(m.udid("larkspire")->substr(0, 16), *id);
  EXPECT_EQ(Model(options(true)).cls().callStatic<Text>("AndroidID").orThrow(), id);
}

TEST_F(ExtensionActivityTest, CountryAndLanguageComeFromTheLocale) {
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* country;
    const char* language;
  };
  // A non-empty LC_ALL wins over LANG, even when it is C: "C.UTF-8" with "de_DE" gives "en" and no
  // country. From "pt_br.UTF-8@variant" the encoding and modifier are dropped and the region is
  // upper-cased, giving "BR" and "pt". A language without a region, such as "ja", leaves the
  // country empty.
  const Case cases[] = {
      {"fr_CA.UTF-8", "de_DE.UTF-8", "CA", "fr"},
      {"", "pt_br.UTF-8@variant", "BR", "pt"},
      {"", "ja", "", "ja"},
      {"C.UTF-8", "de_DE", "", "en"},
      {"POSIX", "", "", "en"},
      {"", "", "", "en"},
  };
  const char* savedAll = std::getenv("LC_ALL");
  const char* savedLang = std::getenv("LANG");
  // Copied into strings because setenv may invalidate the pointers that getenv returned.
  const std::string keepAll = savedAll ? savedAll : "", keepLang = savedLang ? savedLang : "";
  ::unsetenv("LC_MESSAGES");
  // One Model serves all the cases, so the locale has to be read at each call and not once at
  // construction.
  Model m(options(true));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll) + " / " + c.lang);
    ::setenv("LC_ALL", c.lcAll, 1);
    ::setenv("LANG", c.lang, 1);
    EXPECT_EQ(m.cls().callStatic<Text>("Country").orThrow(), c.country);
    EXPECT_EQ(m.cls().callStatic<Text>("Language").orThrow(), c.language);
  }
  ::setenv("LC_ALL", keepAll.c_str(), 1);
  ::setenv("LANG", keepLang.c_str(), 1);
}

TEST_F(ExtensionActivityTest, ClipboardNotchSimAndSettingsPage) {
  Model m(options(true));
  m.cls().callStatic<void>("CopyToClipboard", "invite code 42").orThrow();
  EXPECT_EQ(m.extension->clipboard(), "invite code 42");

  EXPECT_FALSE(m.cls().callStatic<bool>("IsNotchScreen").orThrow());
  // Height 0 means no notch; setting a height is enough to change both answers.
  EXPECT_EQ(m.cls().callStatic<int32_t>("GetNotchHeight").orThrow(), 0);
  m.extension->setNotchHeight(88);
  EXPECT_TRUE(m.cls().callStatic<bool>("IsNotchScreen").orThrow());
  EXPECT_EQ(m.cls().callStatic<int32_t>("GetNotchHeight").orThrow(), 88);

  EXPECT_EQ(m.cls().callStatic<Text>("GetCountryFromSIM").orThrow(), "");
  m.extension->setSimCountry("gb");
  EXPECT_EQ(m.cls().callStatic<Text>("GetCountryFromSIM").orThrow(), "gb");
  EXPECT_EQ(m.cls().callStatic<Text>("IMEI").orThrow(), "");

  m.cls().callStatic<void>("ToSelfSetting").orThrow();
  // The request is counted although nothing opens; the log line tells the user why.
  EXPECT_EQ(m.extension->settingsPageRequests(), 1);
  EXPECT_TRUE(log.contains("no system settings page"));
}

TEST_F(ExtensionActivityTest, ShareFailsWhenNothingCanShowASheet) {
  Model m(options(true));
  const std::string file = dir / "shot.jpg";
  write(file, "jpeg");
  auto share = [&](const std::string& path) {
    return m.cls().callStatic<int32_t>("InvokeSystemShare", path, "Look").orThrow();
  };
  // No share sheet is set yet, so this result shows that the file is checked before the sheet.
  EXPECT_EQ(share(dir / "missing.jpg"), ExtensionActivity::kShareFileMissing);
  EXPECT_EQ(share(file), ExtensionActivity::kShareUnavailable);
  EXPECT_TRUE(log.contains("nothing on this host can show a share sheet"));

  std::string shown;
  m.extension->setShareSheet([&](const std::string& path, const std::string& title) {
    shown = title + ":" + path;
    return true;
  });
  EXPECT_EQ(share(file), ExtensionActivity::kShareShown);
  EXPECT_EQ(shown, "Look:" + file);
  // The sheet's return value picks the code: true gives kShareShown, false gives kShareRefused.
  m.extension->setShareSheet([](const std::string&, const std::string&) { return false; });
  EXPECT_EQ(share(file), ExtensionActivity::kShareRefused);
}

TEST_F(ExtensionActivityTest, MacAddressOfTheFirstRealInterface) {
  Model m(options(true));
  // The net folder does not exist yet, and that gives a fixed placeholder address instead of a
  // failure.
  EXPECT_EQ(m.cls().callStatic<Text>("MacAddress").orThrow(), "02:00:00:00:00:00");
  write(dir / "net/lo/address", "00:00:00:00:00:00\n");
  write(dir / "net/wlan0/address", "aa:bb:cc:dd:ee:02\n");
  // Written after wlan0 and still expected as the answer, so the choice must not follow the order
  // of creation.
  write(dir / "net/eth0/address", "aa:bb:cc:dd:ee:01\n");
  EXPECT_EQ(m.cls().callStatic<Text>("MacAddress").orThrow(), "aa:bb:cc:dd:ee:01");
}

TEST_F(ExtensionActivityTest, ForceQuitAsksTheEngineToQuit) {
  Model m(options(true));
  m.cls().callStatic<void>("ForceQuit").orThrow();
  EXPECT_TRUE(engine::Application::isQuitting());
  // The quit flag is process-wide; left set, it would reach the tests that run after this one.
  engine::Application::reset();
}

}  // namespace
