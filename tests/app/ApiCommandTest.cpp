// `gameshell api`: the Lua API reference, and docs/lua-api.md kept equal to it.

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

testsupport::ProcessOutcome api(std::vector<std::string> args) {
  testsupport::TempDir dir;
  // Both words go in front of the caller's own, so api({"--markdown"}) runs gameshell api
  // --markdown.
  args.insert(args.begin(), {GS_GAMESHELL, "api"});
  return testsupport::runProcess(std::move(args), dir / "tmp");
}

TEST(GameshellApi, DocsPageIsTheMarkdownOutput) {
  const testsupport::ProcessOutcome run = api({"--markdown"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = testsupport::readWholeFile(fs::path(GS_SOURCE_DIR) / "docs" / "lua-api.md");
  // Compared inside EXPECT_TRUE so that a mismatch prints the hint alone; EXPECT_EQ would print
  // both pages in full.
  EXPECT_TRUE(run.out == page)
      << "docs/lua-api.md differs from the binding: regenerate it with `gameshell api --markdown > docs/lua-api.md`";
}

TEST(GameshellApi, EveryClassHasALineOfPurpose) {
  const testsupport::ProcessOutcome run = api({});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  int classes = 0;
  while (std::getline(lines, line)) {
    // A backward search from position 0 can match only at the start of the line, so this skips
    // lines that do not begin with "CS.".
    if (line.rfind("CS.", 0) != 0) continue;
    ++classes;
    EXPECT_NE(line.find(" -- "), std::string::npos) << "no summary (src/shell/boot/LuaApiNotes.cpp): " << line;
  }
  // Without this the test would pass on output that lists no class at all.
  EXPECT_GT(classes, 100);
  EXPECT_NE(run.out.find("CS.GamePrefs.SetInt(string, integer)  -- stores in memory only"), std::string::npos);
}

}  // namespace
