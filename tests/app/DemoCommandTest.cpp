// `gameshell demo` end to end: the built binary packs the demo game, serves it and runs the shell.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/assets/XChecklist.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ProcessOutcome;

std::string readFile(const fs::path& path) { return testsupport::readWholeFile(path); }

// Runs gameshell with `args`, its input not a terminal and its temporary folder `tmp`.
Outcome runGameshell(std::vector<std::string> args, const fs::path& tmp) {
  args.insert(args.begin(), GS_GAMESHELL);
  return testsupport::runProcess(std::move(args), tmp);
}

// Every line of `expected` appears in `text`, each after the one before it.
::testing::AssertionResult appearInOrder(const std::string& text, const std::vector<std::string>& expected) {
  // Where the next search starts. The entries are plain substrings, so "100%" may match in the
  // middle of a longer line.
  size_t at = 0;
  for (const auto& line : expected) {
    size_t found = text.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing (in this order): \"" << line << "\"\nin:\n" << text;
    // The next search starts behind this match, so an entry listed twice needs two occurrences.
    // With "ab ab" and the entries "ab", "ab", the first is found at 0, at becomes 2, and the
    // second is found at 3.
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

// Reads the checklist that a finished run left on disk, not anything the run printed. The result
// can be null, so callers test it before use.
std::shared_ptr<shell::XChecklist> installedChecklist(const fs::path& data) {
  return shell::XChecklist::CreateFromData(readFile(data / "checklist"));
}

// Runs the demo on folders of its own for each test. The process gets tmp as its temporary folder,
// while data lies beside it, so whatever remains in tmp after a run was left by the demo itself
// and not by the installed content.
class GameshellDemo : public ::testing::Test {
 protected:
  Outcome demo(std::vector<std::string> args) {
    args.insert(args.begin(), "demo");
    return runGameshell(std::move(args), tmp);
  }
  // fs::is_empty throws when the folder does not exist, so this is asked only after a run.
  bool workFolderRemoved() const { return fs::is_empty(tmp); }

  // Must stay above tmp and data: members are initialised in the order of their declaration, and
  // both are built from dir.
  testsupport::TempDir dir;
  const fs::path tmp = dir / "tmp";
  const fs::path data = dir / "data";
};

// The whole path in one process run: the shipped version 1 starts, fetches version 2, restarts
// into it and plays it to the end. The output gives the order of events, and the data folder read
// afterwards shows what was really stored.
TEST_F(GameshellDemo, UpdatesRestartsIntoTheNewContentAndRunsIt) {
  Outcome run = demo({"--data", data.string()});

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // "update: shipped content version 1" is listed twice, once for each boot. Because the search
  // only moves forward, the second one has to come after the restart message, which proves that
  // the entry module ran again.
  EXPECT_TRUE(appearInOrder(run.out, {
                                         "update: shipped content version 1",
                                         "update: LocalVersion",
                                         "update: FetchChecklist",
                                         "100%",
                                         "update: DownloadRes",
                                         "(0.0 KB of ",
                                         "update: Download ",
                                         "of new content? yes (the input is not a terminal)",
                                         "update: Finish",
                                         "update: content version 2 installed; restarting the game",
                                         // the new boot: the entry module again, then the new scripts
                                         "update: shipped content version 1",
                                         "update: LocalVersion",
                                         "update: Finish",
                                         "update: content version 2 is up to date",
                                         "game: content version 2 is running (new scripts)",
                                         "game: launch 1 of this content; last played version: none",
                                         "game: banner Banner (Welcome, NewSeason)",
                                         "game: sprite logo",
                                         "game: scene Arena loaded; spawn point found",
                                         "mods: downloading mods_bonus",
                                         "mods: DownloadRes",
                                         "mods: Finish",
                                         "game: bonus Gift (Ribbon, Box) wrapped in gift",
                                         // the SDK stand-ins, answering from demo/game/sdk-scenario.json
                                         "sdk: channel initialised; all SDKs initialised: true",
                                         "sdk: logged in as demo-player (uid 20231)",
                                         "sdk: role Wren (level 12) reported on Brightwater, region eu-west",
                                         "sdk: rewarded ad shown, reward earned, closed",
                                         "sdk: purchase paid: order DEMO-ORDER-1 for cp-demo-1",
                                         // the game server that the demo started, named by the gateway
                                         "net: connecting to the game server at 127.0.0.1:",
                                         "net: logged in: welcome player1",
                                         "net: joined the chat room lobby (1 member(s))",
                                         "net: [lobby] player1: hello from content version 2",
                                         "net: disconnected",
                                         "title: the title screen is shown",
                                         "game: waited 0.5 s",
                                         "game: done",
                                         "demo: content version 2 is installed",
                                     }));
  // The inner find gives the first "restarting" and the outer one looks from one character further
  // on, so a second restart in the same run fails here. That there is a first one is checked by
  // the list above.
  EXPECT_EQ(run.out.find("restarting", run.out.find("restarting") + 1), std::string::npos) << run.out;
  // The run can exit with 0 and still have logged an error, so the log is searched for error lines
  // separately.
  EXPECT_EQ(run.err.find("[E]"), std::string::npos) << run.err;

  auto checklist = installedChecklist(data);
  // Fatal, because the checklist is dereferenced on the next line; the same holds for mod below.
  ASSERT_TRUE(checklist);
  EXPECT_EQ(checklist->Version(), 2);
  auto mod = checklist->GetPack("mods_bonus");
  ASSERT_TRUE(mod);
  // The pack was downloaded by the game after the update, so its record must now point to the data
  // folder, and the file under the record's full name must be there too.
  EXPECT_EQ(mod->location, shell::XChecklist::Location::Data);
  EXPECT_TRUE(fs::is_regular_file(data / "bundle" / mod->FullName()));
  EXPECT_TRUE(workFolderRemoved());
}

// What the game told the SDKs, as a studio reads it from the SDK log.
TEST_F(GameshellDemo, SdkLogHoldsTheRoleReportThePaymentAndTheAnalyticsEvent) {
  const fs::path sdkLog = dir / "sdk.jsonl";
  // The fixed step is passed on to the shell, and the log goes to a file outside the data folder,
  // which is read once the process has ended.
  Outcome run = demo({"--data", data.string(), "--fixed-step", "0.02", "--sdk-log", sdkLog.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string log = readFile(sdkLog);
  // The pieces are matched against the raw text of the log, so the order of the keys and the lack
  // of spaces count as well. A piece may stop in the middle of an object: the enterGame one ends
  // after the role ID, whatever fields follow.
  EXPECT_TRUE(appearInOrder(log, {
                                     R"("sdk":"channel","call":"init")",
                                     R"("sdk":"channel","call":"login")",
                                     R"("call":"callFunction","args":{"type":105})",
                                     R"("call":"enterGame","args":{"gameRoleBalance":"300","gameRoleID":"r-20231")",
                                     R"("sdk":"ads","call":"showRewardedVideo","args":{"posId":"demo-rewarded")",
                                     R"("call":"pay","args":{"goodsID":"gems_60")",
                                     R"("sdk":"BytedanceAppLog","call":"OnEventPurchase")",
                                 }));
  // Finding nothing means something only because the list above has shown that the log holds the
  // login call.
  EXPECT_EQ(log.find("demo-session"), std::string::npos) << "the session token is never written";
}

TEST_F(GameshellDemo, RunRefusesASdkScenarioThatDoesNotLoad) {
  const fs::path scenario = dir / "bad.json";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before gameshell opens it.
  std::ofstream(scenario) << R"({"channel": {"login": {"result": "maybe"}}})";
  // GS_BINARY_DIR has to be a string literal, since it is joined to the path by placing the two
  // side by side. The single frame keeps the run short if the scenario were accepted after all.
  Outcome run = runGameshell({"run", "--package", GS_BINARY_DIR "/fixtures/boot/package", "--data", data.string(),
                              "--sdk-scenario", scenario.string(), "--frames", "1"},
                             tmp);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("channel.login.result \"maybe\" is not one of: success, failure"), std::string::npos)
      << run.err;

  // The folders above sdk.jsonl do not exist, so the file cannot be created. This has to end the
  // run with an error rather than leave it going without a log.
  Outcome unwritable = runGameshell({"run", "--package", GS_BINARY_DIR "/fixtures/boot/package", "--data",
                                     data.string(), "--sdk-log", dir / "no/such/folder/sdk.jsonl"},
                                    tmp);
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("[gameshell] cannot write the SDK log"), std::string::npos) << unwritable.err;
}

// A fixed step must be above 0, while seconds and frames may be 0, hence the two wordings of the
// message.
TEST_F(GameshellDemo, NumberOptionsOutOfRangeSayWhatIsExpected) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // nan and inf have cases of their own because a simple bound misses them: nan compares false
  // with every number, so a test for "0 or less" does not catch it, and inf passes any test for
  // "at least 0".
  const Case cases[] = {
      {{"run", "--fixed-step", "0"}, "--fixed-step: 0 is not a number above 0"},
      {{"run", "--fixed-step", "nan"}, "--fixed-step: nan is not a number above 0"},
      {{"run", "--seconds", "abc"}, "--seconds: abc is not a number from 0 up"},
      {{"run", "--seconds", "inf"}, "--seconds: inf is not a number from 0 up"},
      {{"run", "--frames", "-1"}, "--frames: -1 is not a number from 0 up"},
      {{"demo", "--fixed-step", "-0.5"}, "--fixed-step: -0.5 is not a number above 0"},
      {{"demo", "--seconds", "-1"}, "--seconds: -1 is not a number from 0 up"},
  };
  for (const Case& c : cases) {
    // The cases share the checks below, so the trace tells which one failed.
    SCOPED_TRACE(c.message);
    Outcome run = runGameshell(c.args, tmp);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST_F(GameshellDemo, SecondRunOnTheSameDataFindsTheContentUpToDate) {
  // Installs version 2 and counts the first launch; the second run below gets the same data folder
  // and has to build on both.
  ASSERT_EQ(demo({"--data", data.string()}).status, 0);
  Outcome again = demo({"--data", data.string()});

  EXPECT_EQ(again.status, 0) << again.out << again.err;
  // Launch 2 and last played version 2 can only come from what the first run saved, and the bonus
  // pack is used without being downloaded again.
  EXPECT_TRUE(appearInOrder(again.out, {
                                           "update: LocalVersion",
                                           "update: Finish",
                                           "update: content version 2 is up to date",
                                           "game: content version 2 is running (new scripts)",
                                           "game: launch 2 of this content; last played version: 2",
                                           "mods: mods_bonus already downloaded",
                                           "game: bonus Gift (Ribbon, Box) wrapped in gift",
                                           "net: [lobby] player2: hello from content version 2",
                                           "game: done",
                                       }));
  // appearInOrder ignores whatever stands between its entries, so work that must not be repeated
  // needs a search of its own.
  for (const char* absent : {"update: FetchChecklist", "update: DownloadRes", "restarting", "mods: downloading"})
    EXPECT_EQ(again.out.find(absent), std::string::npos) << absent << "\n" << again.out;
  EXPECT_EQ(again.err.find("[E]"), std::string::npos) << again.err;
}

// A copy of the demo game, to be broken by a test.
fs::path copyOfTheGame(const testsupport::TempDir& dir) {
  fs::path game = dir / "game";
  // Without the recursive option fs::copy takes only the files directly in the folder and leaves
  // out v2 with its scripts.
  fs::copy(fs::path(GS_SOURCE_DIR) / "demo/game", game, fs::copy_options::recursive);
  return game;
}

TEST_F(GameshellDemo, ContentThatDoesNotPackFailsNamingTheDemoGamesFile) {
  fs::path game = copyOfTheGame(dir);
  // Opened for appending, so the module stays whole up to the added line and fails on that line
  // alone.
  std::ofstream(game / "v2/lua/game/main.lua", std::ios::app) << "\nthis is not Lua\n";

  Outcome run = demo({"--game", game.string(), "--data", data.string()});

  EXPECT_EQ(run.status, 1);
  // The message has to name the script in the copy given with --game, where its author can mend
  // it, and not some file in the demo's work folder. The colon pins the end of the path.
  EXPECT_NE(run.err.find((game / "v2/lua/game/main.lua").string() + ":"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("update:"), std::string::npos) << "the shell must not run:\n" << run.out;
  // Packing comes before the shell starts, so a failure there leaves no data folder behind, and
  // the work folder is removed on this path too.
  EXPECT_FALSE(fs::exists(data));
  EXPECT_TRUE(workFolderRemoved());
}

TEST_F(GameshellDemo, AnUpdateThatDoesNotInstallTheServersContentFails) {
  fs::path game = copyOfTheGame(dir);
  // Replaces the gateway file as a whole, so the server announces maintenance and the update stops
  // before it installs anything.
  std::ofstream(game / "v2/gateway.json", std::ios::trunc) << R"({"minAppVersion": "0.0.0", "maintenanceTimeStamp": 1})";

  Outcome run = demo({"--game", game.string(), "--data", data.string()});

  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(appearInOrder(run.out, {"update: ServerMaintantence", "under maintenance"}));
  // The shell's own run is not enough for the demo to succeed: it compares the installed version
  // with the server's afterwards. Here nothing was installed, so it reports none against 2 and
  // exits with 1.
  EXPECT_NE(run.err.find("demo: the data folder holds content version none, not the server's version 2"),
            std::string::npos)
      << run.err;
}

// The kept package is the shipped game; without a content server it plays that offline.
TEST_F(GameshellDemo, KeptPackageRunsTheShippedGameWhenNoServerAnswers) {
  Outcome demoRun = demo({"--keep", "--data", data.string(), "--fixed-step", "0.02"});
  ASSERT_EQ(demoRun.status, 0) << demoRun.out << demoRun.err;
  // With --keep the work folder stays in tmp. Its name is not known beforehand, so it is taken
  // from the listing, and the size is asserted before kept[0] is used.
  std::vector<fs::path> kept(fs::directory_iterator(tmp), fs::directory_iterator{});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(demoRun.out.find("demo: kept " + kept[0].string()), std::string::npos) << demoRun.out;

  // The data folder is a new one: the demo's own already holds version 2, which would start in
  // place of the shipped game. Nothing is expected to answer at the gateway address, so the update
  // ends in LagNet.
  Outcome offline = runGameshell({"run", "--package", (kept[0] / "v1/package").string(), "--data", dir / "offline",
                                  "--gateway", "http://127.0.0.1:9/", "--fixed-step", "0.02"},
                                 tmp);

  EXPECT_EQ(offline.status, 0) << offline.out << offline.err;
  // A failed update is not a failed run: the shell goes on with version 1, whose banner lacks the
  // NewSeason part that version 2 shows.
  EXPECT_TRUE(appearInOrder(offline.out, {"update: LocalVersion", "update: LagNet",
                                          "update: the update did not complete; starting the installed content",
                                          "game: content version 1 (the shipped game) is running",
                                          "game: banner Banner (Welcome)", "game: done"}));
}

// Three sides of one option: the help lists it, an unknown word is refused with the option's name
// in the message, and a known word lets the run finish its three frames.
TEST(GameshellRun, TheNetworkTheDeviceReportsIsAnOption) {
  testsupport::TempDir dir;
  const auto help = runGameshell({"run", "--help"}, dir / "tmp");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--network"), std::string::npos) << help.out;
  const auto refused = runGameshell({"run", "--network", "sideways", "--frames", "1"}, dir / "tmp");
  EXPECT_NE(refused.status, 0);
  // Both streams are joined, so the test does not depend on which one carries the message.
  EXPECT_NE((refused.out + refused.err).find("--network"), std::string::npos) << refused.err;
  const auto mobile = runGameshell({"run", "--network", "mobile", "--frames", "3", "--package",
                                    GS_BINARY_DIR "/fixtures/boot/package", "--data", dir / "data"},
                                   dir / "tmp");
  EXPECT_EQ(mobile.status, 0) << mobile.err;
}

}  // namespace

namespace {

// The headless demo rehearses a muted moment and a click on the title screen; an independent reader of
// the WAV hears silence over the muted frames and the click at the frame the content reports.
TEST(GameshellDemoSound, TheMixHoldsTheClickAtItsFrameAndSilenceWhileMuted) {
  testsupport::TempDir dir;
  const fs::path wav = dir / "mix.wav";
  // The step is 1/60 s and the checking script is given 60, so the two have to change together;
  // otherwise the frame numbers would point to other moments of the WAV.
  Outcome run = runGameshell({"demo", "--data", dir / "data", "--fixed-step", "0.0166666666666667", "--audio-out",
                              wav.string()},
                             dir / "tmp");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  int mutedFrom = 0, mutedTo = 0, click = 0;
  auto muted = run.out.find("fx: muted from frame");
  auto clicked = run.out.find("fx: Play clicked at frame");
  // These two are fatal because the positions are used as offsets into the text below, and npos
  // would point far outside it.
  ASSERT_NE(muted, std::string::npos) << run.out;
  ASSERT_NE(clicked, std::string::npos) << run.out;
  // sscanf returns how many numbers it filled in, so 2 here and 1 below mean that the frame
  // numbers were really read and are not the zeros they started with.
  ASSERT_EQ(std::sscanf(run.out.c_str() + muted, "fx: muted from frame %d to frame %d", &mutedFrom, &mutedTo), 2);
  ASSERT_EQ(std::sscanf(run.out.c_str() + clicked, "fx: Play clicked at frame %d", &click), 1);
  // The script reports through its exit status; its output is shown when the check fails.
  Outcome check = testsupport::runProcess({"/usr/bin/python3", GS_SOURCE_DIR "/tests/app/check_demo_mix.py", wav.string(), "60",
                                           std::to_string(mutedFrom), std::to_string(mutedTo), std::to_string(click)},
                                          dir / "tmp");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
