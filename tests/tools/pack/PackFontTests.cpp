// Fonts through the pack: font files checked, system fonts copied in beside their documents, and the
// packed fonts loading with their fallbacks.
#include <gtest/gtest.h>

#include <filesystem>

#include "pack/PackContent.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/BundlePrefix.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/Font.h"
#include "platform/engine/testing/World.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tools/pack/PackTestSupport.h"

namespace {
namespace fs = std::filesystem;
using namespace packtest;

// Both fonts come from the host system, so these tests need them installed at these paths.
constexpr const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kChinese = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Copies the basic fixture and adds a rule that puts everything below fonts/ into one bundle named
// "fonts". Each test then writes its own font files before it calls pack().
class PackFontTest : public ::testing::Test {
 protected:
  PackFontTest() {
    copyTree(fixtureSource("basic"), root());
    std::string content = readFile(root() / "content.json");
    // 16 is the length of the searched text, from the opening quote to the bracket. The text is
    // put back with the new rule as the first entry; its trailing comma relies on the fixture
    // having at least one rule after it. If the text were not found, replace would throw
    // std::out_of_range.
    content.replace(content.find("\"bundleRules\": ["), 16,
                    "\"bundleRules\": [\n    {\"directory\": \"fonts/\", \"rule\": \"PackToRootFolder\"},");
    writeFile(root() / "content.json", content);
  }
  fs::path root() const { return fs::path(dir.path()) / "project"; }
  std::string out() const { return dir / "out"; }
  // Lookup of a name before "::" ignores functions, so `pack::` still means the namespace although
  // this method has the same name.
  pack::PackResult pack() { return pack::packContent(root().string(), out()); }
  bool hasError(const pack::PackResult& result, const std::string& file, const std::string& fragment) {
    for (const auto& e : result.errors)
      if (e.file.ends_with(file) && e.message.find(fragment) != std::string::npos) return true;
    return false;
  }

  testsupport::TempDir dir;
};

}  // namespace

TEST_F(PackFontTest, SystemFontsArePackedAndLoadWithTheirFallbacks) {
  // The title document brings in both other documents: cjk.font as its fallback and
  // title-bold.font as its bold variant. The sources are absolute paths outside the project, so
  // the pack must copy their bytes into the bundle.
  writeFile(root() / "assets/fonts/title.font",
            std::string(R"({"type": "Font", "source": ")") + kLatin +
                R"(", "fallbacks": [{"$asset": "fonts/cjk.font"}], "bold": {"$asset": "fonts/title-bold.font"}})");
  writeFile(root() / "assets/fonts/title-bold.font",
            R"({"type": "Font", "source": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})");
  writeFile(root() / "assets/fonts/cjk.font", std::string(R"({"type": "Font", "source": ")") + kChinese + "\"}");
  auto result = pack();
  ASSERT_TRUE(result.ok()) << describe(result);

  auto checklist = loadChecklist(out() + "/package/checklist");
  ASSERT_TRUE(checklist);
  auto record = checklist->GetPack("fonts");
  ASSERT_TRUE(record);
  // Declared before the bundle and the fonts, so it is destroyed after them.
  engine::testing::World world;
  // The archive starts after the bundle's name in UTF-16LE, two bytes a letter, so 10 bytes for
  // "fonts"; the reader has to be told that offset.
  auto bundle = engine::AssetBundle::LoadFromFile(out() + "/package/bundle/" + record->FullName(),
                                                  engine::BundlePrefix::length("fonts"));
  ASSERT_TRUE(bundle);
  // A copied source is stored under its document's name plus the font's extension: title.font
  // gives title.font.ttf.
  EXPECT_TRUE(bundle->Contains("fonts/title.font.ttf"));
  auto title = bundle->LoadAsset<engine::Font>("fonts/title.font");
  ASSERT_TRUE(title);
  ASSERT_EQ(title->fallbacks().size(), 1u);
  // The copy must equal the system file byte for byte.
  EXPECT_EQ(*title->bytes(), readFile(kLatin));
  ASSERT_TRUE(title->variant(true, false));
  // The document names a bold font only, so asking for the other variant gives nothing instead of
  // falling back to the regular font.
  EXPECT_FALSE(title->variant(false, true));

  auto font = render::Font::of(*title);
  ASSERT_TRUE(font);
  render::TextSettings s;
  s.font = font;
  s.box = {0, 0, 500, 50};
  // DejaVu Sans has no Chinese glyphs, so zero missing characters is possible only if the layout
  // reached the fallback font.
  EXPECT_EQ(render::TextLayout::layout("Start 开始", s).missingCount(), 0);
  ASSERT_TRUE(font->variant(true, false));
  EXPECT_TRUE(font->variant(true, false)->isBold());
}

TEST_F(PackFontTest, FilesThatAreNotFontsAndBadDocumentsAreRefused) {
  // Each case is a single file below fonts/. The "both" case refers to a fonts/x.ttf that doesn't
  // exist, yet the error must be about giving both members. The content.json source is refused for
  // its extension.
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    const char* fragment;
  } cases[] = {
      {"payload not a font", "assets/fonts/broken.ttf", "plain text", "is not a TrueType or OpenType font"},
      {"source not a font", "assets/fonts/a.font", R"({"type": "Font", "source": "../../content.json"})",
       "must end in .ttf"},
      {"source missing", "assets/fonts/b.font", R"({"type": "Font", "source": "/nonexistent/x.ttf"})",
       "cannot be read"},
      {"neither file nor source", "assets/fonts/c.font", R"({"type": "Font"})", "needs a \"file\""},
      {"both", "assets/fonts/d.font",
       std::string(R"({"type": "Font", "file": {"$asset": "fonts/x.ttf"}, "source": ")") + kLatin + "\"}",
       "not both"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the bad file of the previous case would stay and add its own error to this one.
    fs::remove_all(root() / "assets/fonts");
    writeFile(root() / c.file, c.text);
    auto result = pack();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(hasError(result, c.file, c.fragment)) << describe(result);
  }
}

// The bundle is built with BundleWriter directly, because the pack refuses such bytes and could
// not produce it. This tests the loader's own check.
TEST(FontAsset, BundledBytesThatAreNotAFontFailToLoadWithALogLine) {
  engine::testing::World world;
  testsupport::TempDir dir;
  engine::BundleWriter writer("fonts");
  // Entries are stored below assets/bundledres/, while references and LoadAsset use the path after
  // that prefix.
  writer.add("assets/bundledres/fonts/bad.ttf", "certainly not a font");
  writer.add("assets/bundledres/fonts/bad.font", R"({"type": "Font", "file": {"$asset": "fonts/bad.ttf"}})");
  writer.add("assets/bundledres/fonts/good.ttf", readFile(kLatin));
  writer.add("assets/bundledres/fonts/uses.font",
             R"({"type": "Font", "file": {"$asset": "fonts/good.ttf"}, "fallbacks": [{"$asset": "fonts/bad.ttf"}]})");
  ASSERT_TRUE(writer.write(dir / "fonts.bundle"));
  // Capture starts before the loads, whose log lines are checked below.
  testsupport::LogCapture log;
  auto bundle = engine::AssetBundle::LoadFromFile(dir / "fonts.bundle", engine::BundlePrefix::length("fonts"));
  ASSERT_TRUE(bundle);
  EXPECT_FALSE(bundle->LoadAsset<engine::Font>("fonts/bad.ttf"));
  EXPECT_TRUE(log.containsError("not a TrueType or OpenType font"));
  // A document can't load without its main font file, whereas a broken fallback, next, costs only
  // that fallback.
  EXPECT_FALSE(bundle->LoadAsset<engine::Font>("fonts/bad.font"));
  auto uses = bundle->LoadAsset<engine::Font>("fonts/uses.font");
  ASSERT_TRUE(uses);  // the broken fallback is left out
  EXPECT_TRUE(uses->fallbacks().empty());
  EXPECT_TRUE(log.containsError("fallback font cannot be loaded"));
}
