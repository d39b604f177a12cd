// Content the pack refuses: every error names its file, and nothing is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "pack/PackContent.h"
#include "support/TempDir.h"
#include "tools/pack/PackTestSupport.h"

namespace {
namespace fs = std::filesystem;
using namespace packtest;

// A copy of the basic fixture that a case breaks.
class BrokenProject {
 public:
  // The copy goes into a "project" subfolder rather than the temporary folder itself, which leaves
  // room beside it for the output and for files that must lie outside the project. `dir` is a
  // member, so it exists before this body runs and root() can be used here.
  BrokenProject() { copyTree(fixtureSource("basic"), root()); }
  fs::path root() const { return fs::path(dir.path()) / "project"; }
  // Only names a sibling of the project and creates nothing, so a test can take the folder's
  // existence after a pack as proof that the pack wrote something.
  std::string out() const { return dir / "out"; }
  void write(const std::string& relative, const std::string& text) const {
    writeFile(root() / relative, text);
  }
  // Swaps the first occurrence of `from` in content.json and leaves later ones alone. When the
  // text is not found, the ASSERT records a fatal failure and returns from this helper only; the
  // calling test runs on but is already marked failed. That use of ASSERT is also why the helper
  // must return void. Replacing "{" inserts text right after the document's opening brace, as the
  // identifier case does.
  void editContent(const std::string& from, const std::string& to) const {
    std::string text = readFile(root() / "content.json");
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    // replace() edits `text` in place and returns it, so the whole document is written back, not
    // just the changed piece.
    write("content.json", text.replace(at, from.size(), to));
  }

  // Owns the project, the output and anything a case puts beside them; its destructor removes them
  // all when the test ends.
  testsupport::TempDir dir;
};

// True when a single error matches both the file and the message; a match split over two errors
// does not count. The file is compared by its end because the temporary folder's name differs from
// run to run, so "/content.json" matches whatever stands before it.
bool hasError(const pack::PackResult& result, const std::string& fileSuffix, const std::string& fragment) {
  for (const auto& error : result.errors) {
    if (error.file.ends_with(fileSuffix) && error.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

// One way to break the fixture and the error it must lead to. `name` becomes part of the
// GoogleTest test name, so it has to be unique in the table and made of letters, digits or
// underscores.
struct ErrorCase {
  const char* name;
  // Takes the project by reference, so it changes the very copy that the test packs next.
  std::function<void(BrokenProject&)> breakIt;
  const char* file;      // the file the error names, as the end of its path
  const char* fragment;  // part of the message
};

// GoogleTest finds this overload through the argument's type and uses it to print the parameter;
// without it, failure output would show the struct as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own: each case builds a new BrokenProject in the test body, so one case's
// damage cannot reach another.
class PackErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PackErrorTest, NamesTheFileAndWritesNothing) {
  const ErrorCase& c = GetParam();
  BrokenProject project;
  c.breakIt(project);
  auto result = pack::packContent(project.root().string(), project.out());
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(hasError(result, c.file, c.fragment)) << describe(result);
  // The folder did not exist before the pack, so even an empty one left behind fails the case.
  EXPECT_FALSE(fs::exists(project.out()));
}

// Each entry spoils one thing in a fresh copy of the fixture. The fragments are matched literally
// against the message, so rewording an error in the pack means changing its entry here. An edit
// that looks for text in content.json also depends on the fixture's exact spelling and spacing,
// such as "\"version\": 7" with one space.
const ErrorCase kErrorCases[] = {
    {"MissingContentJson", [](BrokenProject& p) { fs::remove(p.root() / "content.json"); }, "/content.json",
     "is missing"},
    {"MalformedContentJson",
     [](BrokenProject& p) { p.write("content.json", "{\"version\": 7,\n  \"bundleRules\": ["); },
     "/content.json", "is not valid JSON"},
    {"VersionNotANumber", [](BrokenProject& p) { p.editContent("\"version\": 7", "\"version\": \"7\""); },
     "/content.json", "\"version\" must be"},
    {"UnknownMember", [](BrokenProject& p) { p.editContent("\"bundleType\"", "\"bundleTypes\""); },
     "/content.json", "unknown member \"bundleTypes\""},
    {"UnknownRule", [](BrokenProject& p) { p.editContent("\"DoNotPack\"", "\"Skip\""); }, "/content.json",
     "bundleRules[3]: \"rule\" must be one of"},
    {"RuleThatCanNeverMatch", [](BrokenProject& p) { p.editContent("\"sound/\"", "\"Sound/\""); },
     "/content.json", "can never match"},
    {"RuleWithWindowsSeparators", [](BrokenProject& p) { p.editContent("\"sound/\"", "\"sound\\\\\""); },
     "/content.json", "can never match"},
    {"RuleWithAnEmptySegment", [](BrokenProject& p) { p.editContent("\"sound/\"", "\"sound//\""); },
     "/content.json", "can never match"},
    {"RuleStartingWithADotSegment", [](BrokenProject& p) { p.editContent("\"sound/\"", "\"./sound/\""); },
     "/content.json", "can never match"},
    {"TypeForAMissingBundle",
     [](BrokenProject& p) { p.editContent("\"mods_dlc\": \"Mod\"", "\"mods_dlx\": \"Mod\""); },
     "/content.json", "bundleType[\"mods_dlx\"] names a bundle that no asset goes into"},
    {"SpritePackWithoutAtlas",
     [](BrokenProject& p) { p.editContent("spriteatlas/ui_common.spriteatlas", "prefab/hero.prefab"); },
     "/content.json", "is not a SpriteAtlas document"},
    {"SpritePackEscapingAssets",
     [](BrokenProject& p) { p.editContent("spriteatlas/ui_common.spriteatlas", "../content.json"); },
     "/content.json", "is not a safe asset path"},
    {"LinkOutOfTheProject",
     [](BrokenProject& p) {
       // The link's target is placed beside the project and really exists, so what gets refused is
       // a link leading out of the project, not a dangling one.
       writeFile(p.root().parent_path() / "secret.txt", "outside");
       fs::create_symlink(p.root().parent_path() / "secret.txt", p.root() / "assets/imagev1/secret.txt");
     },
     "/assets/imagev1/secret.txt", "outside the content project"},
    {"UnsafeBundleName", [](BrokenProject& p) { p.write("assets/imagev1/bad..name.png", "x"); },
     "/assets/imagev1/bad..name.png", "not a safe file name"},
    {"ReferenceEscapingAssets",
     [](BrokenProject& p) {
       p.write("assets/prefab/hero.prefab",
               R"({"type": "GameObject", "x": {"$asset": "../../content.json"}})");
     },
     "/assets/prefab/hero.prefab", "not a safe asset path"},
    {"ReferenceToAMissingAsset",
     [](BrokenProject& p) {
       // The path is well formed and stays inside assets/, but no such file exists, so the
       // expected message differs from the one for an escaping path.
       p.write("assets/prefab/hero.prefab", R"({"type": "GameObject", "x": {"$asset": "imagev1/gone.png"}})");
     },
     "/assets/prefab/hero.prefab", "\"imagev1/gone.png\", which is not under assets/"},
    {"ReferenceToAnUnpackedAsset",
     [](BrokenProject& p) {
       // Here the expected complaint is that the content rules keep the referenced asset out of
       // the bundles, which is a different message from the one for an asset that is absent.
       p.write("assets/prefab/hero.prefab", R"({"type": "GameObject", "x": {"$asset": "editor/notes.txt"}})");
     },
     "/assets/prefab/hero.prefab", "leave out of every bundle"},
    {"IdentifierThatIsNoFolderName", [](BrokenProject& p) { p.editContent("{", R"({"identifier": "../other",)"); },
     "/content.json", "\"identifier\" must be 1 to 128 letters"},
    {"UnknownAssetType", [](BrokenProject& p) { p.write("assets/materials/hero.mat", R"({"type": "Materail"})"); },
     "/assets/materials/hero.mat", "has the unknown asset type \"Materail\" (the types: AnimationClip, AudioConfig, BulletConfig, EffectConfig, Font,"},
    {"SpriteOfAnAtlasThatDoesNotExist",
     [](BrokenProject& p) { p.write("assets/imagev1/ok.sprite", R"({"type": "Sprite", "atlas": "ui_comon"})"); },
     "/assets/imagev1/ok.sprite", "names the atlas \"ui_comon\", which no SpriteAtlas document has as its tag"},
    {"NoEntryModule", [](BrokenProject& p) { fs::remove(p.root() / "lua/auto_update.lua"); },
     "/lua/auto_update.lua", "is missing: it is the entry module"},
    {"MalformedAssetDocument", [](BrokenProject& p) { p.write("assets/materials/hero.mat", "{\"type\": "); },
     "/assets/materials/hero.mat", "is not a JSON asset document"},
    {"DocumentWithoutType",
     [](BrokenProject& p) { p.write("assets/materials/hero.mat", "{\"shader\": \"x\"}"); },
     "/assets/materials/hero.mat", "string \"type\""},
    {"AudioFileThatIsNotAudio", [](BrokenProject& p) { p.write("assets/sound/broken.wav", "RIFF but no wave"); },
     "/assets/sound/broken.wav", "not a readable audio file"},
    {"TwoAssetsOnePath", [](BrokenProject& p) { p.write("assets/ImageV1/Icon.png", "x"); },
     "/assets/imagev1/icon.png", "same asset path"},
    {"TwoScenesOneName",
     [](BrokenProject& p) { p.write("assets/scene/town2.scene", R"({"type": "Scene", "name": "Town"})"); },
     "/assets/scene/town2.scene", "second scene named \"Town\""},
    {"LuaThatDoesNotCompile", [](BrokenProject& p) { p.write("lua/broken.lua", "local = 1\n"); },
     "/lua/broken.lua", "is not valid Lua"},
    {"TwoFilesOneModule", [](BrokenProject& p) { p.write("lua/ui.main.lua", "return 2\n"); },
     "/lua/ui/main.lua", "same module"},
    {"MalformedGateway", [](BrokenProject& p) { p.write("gateway.json", "{\"resVersion\": }"); },
     "/gateway.json", "is not valid JSON"},
};

// The last argument names each test after its case instead of its index, giving for example
// Cases/PackErrorTest.NamesTheFileAndWritesNothing/UnknownRule, which can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, PackErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The project itself is left intact, so the place of the output folder is the only thing to
// refuse.
TEST(PackFailureTest, OutputInsideTheAssetsFolderIsRefused) {
  BrokenProject project;
  std::string out = (project.root() / "assets/build").string();
  auto result = pack::packContent(project.root().string(), out);
  EXPECT_TRUE(hasError(result, "/assets/build", "inside the content project's assets/")) << describe(result);
  EXPECT_FALSE(fs::exists(out));
}

TEST(PackFailureTest, EveryErrorIsReportedAndThePreviousOutputStays) {
  BrokenProject project;
  ASSERT_TRUE(pack::packContent(project.root().string(), project.out()).ok());
  // Taken after a successful pack and before anything is broken: a map from relative path to bytes
  // that the tree is compared with at the end.
  auto before = readTree(project.out());

  // Two unrelated faults, one in a Lua module and one in an asset document, so a pack that stopped
  // at its first error would report too few.
  project.write("lua/broken.lua", "return (\n");
  project.write("assets/prefab/hero.prefab",
                R"({"type": "GameObject", "x": {"$asset": "imagev1/gone.png"}})");
  auto result = pack::packContent(project.root().string(), project.out());
  // The exact count matters both ways: one error would mean the pack gave up early, three that a
  // fault was reported twice or caused another.
  EXPECT_EQ(result.errors.size(), 2u) << describe(result);
  EXPECT_TRUE(hasError(result, "/lua/broken.lua", "is not valid Lua"));
  EXPECT_TRUE(hasError(result, "/assets/prefab/hero.prefab", "not under assets/"));
  // Comparing the whole maps catches a file that was changed, added or removed by the failed pack.
  EXPECT_EQ(readTree(project.out()), before);
}

// The prefab refers to a material that exists on disk but is malformed. Exactly one error is
// expected, the material's own; a second one calling the reference missing would send the reader
// after the wrong file.
TEST(PackFailureTest, AnAssetRefusedForItsOwnFaultIsNotReportedMissingByWhatReferencesIt) {
  BrokenProject project;
  project.write("assets/materials/hero.mat", "{\"type\": ");
  project.write("assets/prefab/hero.prefab",
                R"({"type": "GameObject", "x": {"$asset": "materials/hero.mat"}})");
  auto result = pack::packContent(project.root().string(), project.out());
  EXPECT_EQ(result.errors.size(), 1u) << describe(result);
  EXPECT_TRUE(hasError(result, "/assets/materials/hero.mat", "is not a JSON asset document"));
}

// Runs packtool and gives its exit status and everything it printed.
std::pair<int, std::string> runPacktool(const std::string& src, const std::string& out) {
  // The single quotes keep a path with spaces as one argument. popen captures standard output
  // only, so 2>&1 is needed to bring the error messages into the same pipe.
  std::string command = std::string("'") + GS_PACKTOOL + "' '" + src + "' '" + out + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // Called after the loop has read to the end of the output, and waits for the tool to finish. The
  // result is a wait status rather than the exit code: on Linux an exit with 1 arrives as 256,
  // which WEXITSTATUS turns back into 1.
  int status = ::pclose(pipe);
  // A tool ended by a signal has no exit code and is given as -1, which cannot be mistaken for
  // success.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(PacktoolTest, ExitStatusAndMessagesNameTheFile) {
  BrokenProject project;
  auto [okStatus, okOutput] = runPacktool(project.root().string(), project.out());
  EXPECT_EQ(okStatus, 0) << okOutput;
  // The 7 is the "version" in the fixture's content.json.
  EXPECT_NE(okOutput.find("packed version 7"), std::string::npos) << okOutput;

  // Reuses the project that has just packed without errors, so the unclosed brace alone accounts
  // for the failure.
  project.write("content.json", "{");
  auto [status, output] = runPacktool(project.root().string(), project.out());
  EXPECT_NE(status, 0);
  // Expects the file's full path, a colon and then the message, so the printed line by itself
  // leads to the file.
  EXPECT_NE(output.find((project.root() / "content.json").string() + ": is not valid JSON"),
            std::string::npos)
      << output;
}

}  // namespace
