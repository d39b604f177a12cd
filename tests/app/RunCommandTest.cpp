// `gameshell run` as a content author meets it: the log filter of a development run, and one data folder
// per game.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "serve/ContentServer.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Outcome = testsupport::ProcessOutcome;

// Runs the built gameshell in a folder of its own for each test. project() goes through the real
// pack command, so the tests start from the same package layout that an author gets.
class GameshellRunCommand : public ::testing::Test {
 protected:
  // Each entry of env has the form NAME=value.
  Outcome gameshell(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), GS_GAMESHELL);
    return testsupport::runProcess(std::move(args), dir / "tmp", env);
  }

  // Packs a project whose entry module is `entry`; its package folder.
  fs::path project(const std::string& name, const std::string& contentJson, const std::string& entry) {
    const fs::path src = fs::path(dir.path()) / name;
    fs::create_directories(src / "lua");
    std::ofstream(src / "content.json") << contentJson;
    // The shell starts a package at its auto_update module, so the script under test is written
    // there.
    std::ofstream(src / "lua" / "auto_update.lua") << entry;
    const Outcome packed = gameshell({"pack", src.string(), (src / "out").string()});
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // a path. After a failed pack the path is returned all the same, and the run that uses it
    // fails too.
    EXPECT_EQ(packed.status, 0) << packed.err;
    return src / "out" / "package";
  }

  testsupport::TempDir dir;
};

TEST_F(GameshellRunCommand, LogLevelHoldsForTheWholeRun) {
  const fs::path package = project("talker", R"({"version": 1})",
                                   "CS.Debug.Log('hello from the content')\n"
                                   "CS.Debug.LogWarning('careful now')\n"
                                   "CS.Application.Quit()\n");
  struct Case {
    std::vector<std::string> level;
    bool info, warning;
  };
  // The content logs one info line and one warning; each case says which of them may reach stderr.
  const Case cases[] = {
      {{}, false, false},  // by default the boot shows errors only
      {{"--log-level", "info"}, true, true},
      {{"--log-level", "warning"}, false, true},
      {{"--log-level", "error"}, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every case gets a data folder of its own, data0 to data3, so no run starts from what an
    // earlier one saved.
    std::vector<std::string> args = {"run", "--package", package.string(), "--data", dir / ("data" + std::to_string(n++)),
                                     "--frames", "10"};
    args.insert(args.end(), c.level.begin(), c.level.end());
    const Outcome run = gameshell(args);
    // The word after --log-level names the case; the default case has no such element to read.
    SCOPED_TRACE(c.level.empty() ? "default" : c.level[1]);
    EXPECT_EQ(run.status, 0) << run.err;
    // Compares "was found" with "should be found", so one line checks both presence and absence.
    // For the warning level the info text must be missing and the warning must be there.
    EXPECT_EQ(run.err.find("hello from the content") != std::string::npos, c.info) << run.err;
    EXPECT_EQ(run.err.find("careful now") != std::string::npos, c.warning) << run.err;
  }
}

TEST_F(GameshellRunCommand, AnUpdateThatEndsInLagNetSaysWhyInAWarningRun) {
  // The entry script only starts an update and quits when it reaches LagNet. If that stage never
  // came, --seconds would end the run.
  const fs::path package = project("offline", R"({"version": 1})",
                                   "local h = CS.UpdaterHander()\n"
                                   "h.onUpdateStageChanged = function(stage)\n"
                                   "  if stage == CS.XUpdater.UpdateStage.LagNet then CS.Application.Quit() end\n"
                                   "end\n"
                                   "CS.XUpdater.BeginUpdate(h, 2, false)\n");
  // Nothing listens on the discard port of the loopback address: the gateway cannot be reached.
  const Outcome run = gameshell({"run", "--package", package.string(), "--data", dir / "data", "--gateway",
                                 "http://127.0.0.1:9/", "--log-level", "warning", "--seconds", "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The level has to be warning for this line to show, since a run without the option logs errors
  // only. The message must also repeat the gateway address that was tried.
  EXPECT_NE(run.err.find("[W] [XUpdater] the run ends in LagNet: the gateway file could not be fetched, read or "
                         "trusted from http://127.0.0.1:9/"),
            std::string::npos)
      << run.err;
}

TEST_F(GameshellRunCommand, TwoGamesKeepTheirDataApart) {
  // Counts its own launches in the saved preferences, so the printed number tells whether a run
  // found the data of an earlier one.
  const std::string entry = "CS.GamePrefs.SaveInt('launches', CS.GamePrefs.GetInt('launches', 0) + 1)\n"
                            "print('launches ' .. CS.GamePrefs.GetInt('launches', 0))\n"
                            "CS.Application.Quit()\n";
  const fs::path named = project("alpha", R"({"version": 1, "identifier": "com.studio.alpha"})", entry);
  const fs::path unnamed = project("beta", R"({"version": 1})", entry);
  const fs::path home = dir / "home";
  // No --data is given in this test, because the default location is what it is about. The
  // variable moves that location into the test's folder and away from the user's real data.
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + home.string()};

  // The same package runs twice: 1 shows a fresh start and 2 shows that the first run's count was
  // kept.
  for (const char* expected : {"launches 1", "launches 2"}) {
    const Outcome run = gameshell({"run", "--package", named.string(), "--frames", "10"}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
  }
  const Outcome other = gameshell({"run", "--package", unnamed.string(), "--frames", "10"}, env);
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_NE(other.out.find("launches 1"), std::string::npos) << "the second game took the first one's data";

  EXPECT_TRUE(fs::exists(home / "gameshell" / "com.studio.alpha" / "preferences"));
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(home / "gameshell")) folders.push_back(entry.path().filename());
  // Fatal, because both elements are read below.
  ASSERT_EQ(folders.size(), 2u);
  // A directory is listed in no particular order, so the folder that is not alpha's is picked by
  // comparing names.
  const std::string derived = folders[0] == "com.studio.alpha" ? folders[1] : folders[0];
  // For a game without an identifier only the start of the folder name is fixed here; the rest may
  // be anything.
  EXPECT_EQ(derived.rfind("package-", 0), 0u) << derived;
}

TEST_F(GameshellRunCommand, UsageErrorsSayWhatWasWrongAndExitOne) {
  // Gives the serve case a folder that is not empty but still has no gateway file.
  std::ofstream(dir / "checklist") << "{}";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The empty argument list runs gameshell without any subcommand.
  const Case cases[] = {
      {{"run", "--platform", "pc"}, "--platform: pc is not one of android|editor|ios"},
      {{"run", "--log-level", "loud"}, "--log-level: loud is not one of error|info|warning"},
      {{"run", "--bogus"}, "The following argument was not expected: --bogus"},
      {{"run", "--capture-every", "2"}, "--capture-every requires --capture"},
      {{"run", "--watch"}, "--watch requires --content"},
      {{}, "A subcommand is required"},
      {{"serve", dir.path()}, "is not a server tree: it has no gateway file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome run = gameshell(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE((run.out + run.err).find(c.message), std::string::npos) << run.out << run.err;
  }
  const Outcome help = gameshell({"run", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--platform ENUM:android|editor|ios"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("->"), std::string::npos) << "help shows the parser's numbers: " << help.out;
  const Outcome version = gameshell({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("gameshell ", 0), 0u) << version.out;
}

// Replaces the first `from` of a file with `to`.
void edit(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = testsupport::readWholeFile(file);
  const size_t at = text.find(from);
  // This ends only edit, not the test that called it; the caller goes on with the file unchanged.
  ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
  // The text was read in full before this opens the file, which empties it.
  std::ofstream(file, std::ios::binary) << text.replace(at, from.size(), to);
}

TEST_F(GameshellRunCommand, NewProjectUpdatesRestartsAndShowsItsScreen) {
  const fs::path project = dir / "my-game";
  const Outcome made = gameshell({"new", project.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  // The identifier comes from the folder name: my-game becomes mygame, without the hyphen.
  EXPECT_NE(testsupport::readWholeFile(project / "content.json").find("\"identifier\": \"com.example.mygame\""),
            std::string::npos);

  // The server offers version 2 of the same project, with a changed screen.
  const fs::path newer = dir / "newer";
  // Copied before the edits, so the project that runs stays at version 1 and only the served copy
  // is version 2.
  fs::copy(project, newer, fs::copy_options::recursive);
  edit(newer / "content.json", "\"version\": 1", "\"version\": 2");
  // Adds a quit right after the line that reports the screen, so version 2 ends the run by itself
  // once it has been shown.
  edit(newer / "lua/game/main.lua", "is shown\")\n", "is shown\")\n  CS.Application.Quit()\n");
  ASSERT_EQ(gameshell({"pack", newer.string(), dir / "out"}).status, 0);
  // Lives until the end of the test, so it still answers while the run below downloads from it.
  serve::ContentServer server(dir / "out/server");
  std::string error;
  ASSERT_TRUE(server.start(0, &error)) << error;

  // In real time: the update's transfers take what they take, and version 2 quits once its screen shows.
  const Outcome run = gameshell({"run", "--content", project.string(), "--gateway", server.url(), "--data",
                                 dir / "data", "--seconds", "30", "--capture", dir / "frames", "--capture-every", "1000"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& out = run.out;
  const size_t restart = out.find("update: content version 2 installed; restarting");
  // Fatal, because the position is the start of the next search: the version 2 screen has to come
  // after the restart.
  ASSERT_NE(restart, std::string::npos) << out;
  EXPECT_NE(out.find("game: the screen of content version 2 is shown", restart), std::string::npos) << out;
  // The first frame is captured even though the interval is 1000, which keeps the number of
  // pictures small.
  EXPECT_TRUE(fs::exists(dir / "frames/frame-000001.png"));

  // The folder is full by now, and new must refuse it rather than write over the project.
  const Outcome again = gameshell({"new", project.string()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already exists and is not an empty folder"), std::string::npos) << again.err;
}

TEST_F(GameshellRunCommand, WatchRestartsTheGameWithAnEditedFile) {
  const fs::path project = dir / "watched";
  ASSERT_EQ(gameshell({"new", project.string()}).status, 0);
  // A separate parent folder, because waitFor reads the stdout and stderr files beside tmp; those
  // of the earlier gameshell() call lie beside another one.
  const fs::path tmp = fs::path(dir.path()) / "watch" / "tmp";
  // The test has to edit files while the game runs. launch::async makes it start at once; a
  // deferred call would begin only at get(), and every wait below would run to its deadline.
  auto running = std::async(std::launch::async, [&] {
    return testsupport::runProcess({GS_GAMESHELL, "run", "--content", project.string(), "--watch", "--data",
                                    dir / "data", "--seconds", "30"},
                                   tmp);
  });
  // One deadline for all the waits together, set below the 30 seconds of the run. A wait that
  // times out does not fail by itself; the checks on the output at the end do.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  auto waitFor = [&](const char* stream, const std::string& text) {
    while (std::chrono::steady_clock::now() < deadline &&
           testsupport::readWholeFile(tmp.parent_path() / stream).find(text) == std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  };
  waitFor("stdout", "game: the screen of content version 1 is shown");
  // A pack error is shown and the game goes on; the mended project restarts it with the edit.
  std::ofstream(project / "lua/broken.lua") << "local = 1\n";
  // The broken file must stay until its error has been shown, or it could be gone before the
  // watcher looks.
  waitFor("stderr", "does not pack; the running game goes on");
  fs::remove(project / "lua/broken.lua");
  // The edit also quits, so the restarted game ends the process without using up its 30 seconds.
  edit(project / "lua/game/main.lua", "function Game.start()\n",
       "function Game.start()\n  print('game: the edited screen')\n  CS.Application.Quit()\n");
  // Blocks until the process has ended; only then is the output complete.
  const Outcome run = running.get();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("[watch] " + (project / "lua/broken.lua").string() + ": is not valid Lua"), std::string::npos)
      << run.err;
  const size_t restart = run.out.find("changed: restarting with the new content");
  // The edited screen counts only after the restart message, so its place is needed for the search
  // below.
  ASSERT_NE(restart, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("game: the edited screen", restart), std::string::npos) << run.out;
}

}  // namespace
