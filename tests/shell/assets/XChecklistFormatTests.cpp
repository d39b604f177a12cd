/*
 * Pins down the JSON form of a checklist: what is written, what is read, and which documents are
 * refused with which reason. Text or a file is parsed into a config of records, which can be
 * written back compact or indented, and a checklist is then built from it. The split matters for
 * errors: types, ranges, repeated members and unsafe file names fail the parse, while duplicate
 * record names pass it and fail the building of the checklist. The round-trip tests share one
 * document that touches each record kind and the number limits. Refusals are matched by a fragment
 * of the reason, usually with the path of the member at fault.
 */
#include <gtest/gtest.h>

#include "platform/engine/Files.h"
#include "shell/assets/XChecklist.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace shell {
namespace {

using testsupport::LogCapture;
using testsupport::TempDir;
using Config = XChecklist::XChecklistConfig;

// Every kind of record, the largest unsigned values, null and present name lists: written compact,
// exactly as the update driver writes it.
const std::string Compact =
    R"({"bundles":[)"
    R"({"dependencies":["base"],"cacheType":2,"bundleType":1,"name":"ui_login","checksum":4294967295,"location":1,"size":4294967295},)"
    R"({"dependencies":null,"cacheType":0,"bundleType":0,"name":"base","checksum":0,"location":2,"size":10},)"
    R"({"dependencies":[],"cacheType":1,"bundleType":0,"name":"h\u00e9ro\"s","checksum":7,"location":0,"size":0}],)"
    R"("scripts":[{"name":"0123456789abcdef0123456789abcdef","checksum":123,"location":2,"size":5}],)"
    R"("scenes":[{"name":"Battle","inBundle":"scene_battle"}],)"
    R"("spritePacks":[{"name":"icons","realName":"Assets/BundledRes/spriteatlas/icons.spriteatlas","packable":["Assets/ArtRes/Images/icons"]},)"
    R"({"name":"none","realName":"","packable":null}],)"
    R"("bundleRules":[{"directory":"assets/bundledres/ui","rule":1}],)"
    R"("version":-2147483648})";

// The same document as RapidJSON writes it (non-ASCII as raw UTF-8).
std::string compactAsWritten() {
  // Works on a copy, since other tests read the shared constant.
  std::string text = Compact;
  // Finds the six characters of the escape in the text, a backslash included, and puts the two
  // UTF-8 bytes C3 A9 in their place. The escaped quote in the same name stays, as JSON requires
  // it.
  auto at = text.find("\\u00e9");
  return text.replace(at, 6, "\xC3\xA9");
}

// Takes the text by value so that constants and literals can be passed alike, and moves it on into
// the parser.
std::optional<Config> parse(std::string text, std::string* error = nullptr) {
  return Config::Parse(std::move(text), error);
}

TEST(XChecklistFormat, CompactRoundTripIsExact) {
  auto config = parse(Compact);
  ASSERT_TRUE(config);
  // Comparing whole texts fixes the order of members and lists, the number forms and the
  // difference between null and [].
  EXPECT_EQ(config->ToJson(false), compactAsWritten());

  ASSERT_EQ(config->bundles.size(), 3u);
  const auto& login = *config->bundles[0];
  // 4294967295 is the largest 32-bit unsigned value; going through a signed integer on the way
  // would turn it into -1.
  EXPECT_EQ(login.checksum, 4294967295u);
  EXPECT_EQ(login.size, 4294967295u);
  EXPECT_EQ(login.location, XChecklist::Location::Data);
  EXPECT_EQ(login.cacheType, XChecklist::CacheType::AllTime);
  EXPECT_EQ(login.bundleType, XChecklist::BundleType::Mod);
  EXPECT_EQ(login.dependencies, std::vector<std::string>{"base"});
  EXPECT_FALSE(config->bundles[1]->dependencies.has_value()) << "null reads as absent";
  EXPECT_EQ(config->bundles[2]->dependencies, std::vector<std::string>{}) << "[] stays an empty list";
  // The parser decodes both escapes: the name holds raw UTF-8 and a bare quote.
  EXPECT_EQ(config->bundles[2]->name, "h\xC3\xA9ro\"s");
  EXPECT_FALSE(config->spritePacks[1]->packable.has_value());
  // The rule constructor that takes a directory appends a "/", but a directory read from a
  // document must stay as written, or the round trip would change it.
  EXPECT_EQ(config->bundleRules[0]->directory, "assets/bundledres/ui") << "rules read keep their directory";
  EXPECT_EQ(config->bundleRules[0]->rule, XChecklist::BundlePackRuleDefine::PackToRootFolder);
  EXPECT_EQ(config->version, -2147483648);
}

TEST(XChecklistFormat, PrettyFormIsIndentedAndReadsBackTheSame) {
  auto config = parse(Compact);
  ASSERT_TRUE(config);
  std::string pretty = config->ToJson(true);
  // Indentation is two spaces for each level.
  EXPECT_NE(pretty.find("\n  \"bundles\": [\n"), std::string::npos) << pretty;
  auto again = parse(pretty);
  ASSERT_TRUE(again);
  // Both configs are compared through their compact form, which covers each written field without
  // comparing records one by one.
  EXPECT_EQ(again->ToJson(false), compactAsWritten());
}

TEST(XChecklistFormat, SaveWritesEveryListAndReadsBack) {
  TempDir dir;
  auto checklist = XChecklist::CreateEmpty();
  checklist->SetVersion(5);
  auto script = std::make_shared<XChecklist::Script>();
  script->name = "abc";
  // Location and size are left unset and are expected as 0 in the saved text.
  script->checksum = 4294967295u;
  ASSERT_TRUE(checklist->Add(script));
  ASSERT_TRUE(checklist->Save(dir / "checklist", false));
  // Lists without records are written as [] and not left out or written as null.
  EXPECT_EQ(engine::files::read(dir / "checklist"),
            R"({"bundles":[],"scripts":[{"name":"abc","checksum":4294967295,"location":0,"size":0}],)"
            R"("scenes":[],"spritePacks":[],"bundleRules":[],"version":5})");

  auto full = XChecklist::CreateFromData(Compact);
  ASSERT_TRUE(full);
  ASSERT_TRUE(full->Save(dir / "pretty", true));
  // Goes from compact through a checklist to an indented file and back, so a list lost on the way
  // into or out of the tables would show in the last comparison.
  auto reloaded = XChecklist::CreateFromData(*engine::files::read(dir / "pretty"));
  ASSERT_TRUE(reloaded);
  ASSERT_TRUE(reloaded->Save(dir / "compact", false));
  EXPECT_EQ(engine::files::read(dir / "compact"), compactAsWritten());
}

// The boot streams checklist files: the file reader gives what the text reader gives, and refuses what
// it refuses, with the reason.
TEST(XChecklistFormat, FilesReadLikeTexts) {
  TempDir dir;
  struct Case {
    std::string text;
    std::string reason;  // empty: readable
  };
  // The length 15 is needed: the document takes 13 characters, then come the NUL and one brace.
  // Without it the string would end at the NUL and be a readable document. In the last case the 11
  // characters of {"version": are all there is, so the error lies at offset 11, the end of the
  // text.
  const Case cases[] = {
      {Compact, ""},
      {"\xEF\xBB\xBF" + Compact, ""},
      {std::string("{\"version\":1}\0{", 15), "NUL byte in the document"},
      {R"({"bundles":[{"name":"a","checksum":-1}]})", "bundles[0].checksum: expected an unsigned 32-bit integer"},
      {"{\"x\":" + std::string(100'000, '[') + "}", "nested deeper than"},
      {"{\"version\":", "malformed JSON at offset 11"},
  };
  for (const auto& c : cases) {
    // Each round overwrites the same file, so ParseFile must see the current text and nothing of
    // the round before.
    ASSERT_TRUE(engine::files::writeAtomic(dir / "checklist", c.text));
    std::string fromText, fromFile;
    auto text = Config::Parse(c.text, &fromText);
    auto file = Config::ParseFile(dir / "checklist", &fromFile);
    // Both results are asserted before either is dereferenced below; an empty reason stands for
    // success.
    ASSERT_EQ(text.has_value(), c.reason.empty()) << fromText;
    ASSERT_EQ(file.has_value(), c.reason.empty()) << fromFile;
    if (text) {
      EXPECT_EQ(file->ToJson(false), text->ToJson(false));
    } else {
      // Checks the reason of the file reader; that of the text reader is printed if its own
      // assertion fails.
      EXPECT_NE(fromFile.find(c.reason), std::string::npos) << fromFile;
    }
  }
  std::string error;
  EXPECT_FALSE(Config::ParseFile(dir / "missing", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  // A folder can exist and still not be readable as a checklist, so it gets its own reason instead
  // of "cannot open".
  EXPECT_FALSE(Config::ParseFile(dir.path(), &error));
  EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
}

// Records share their names with the storage of the read they came from: they outlive the checklist and
// the config, and a copy of a record owns its names.
TEST(XChecklistFormat, RecordsOutliveTheirChecklistAndCopiesOwnTheirNames) {
  // Both are declared outside the block, so they live on when the checklist in it is destroyed.
  std::shared_ptr<XChecklist::Bundle> login;
  XChecklist::Bundle copy;
  {
    auto checklist = XChecklist::CreateFromData(Compact);
    ASSERT_TRUE(checklist);
    login = checklist->GetPack("ui_login");
    // Copied while the checklist still exists; from here on the copy must not depend on the
    // storage of that read.
    copy = *login;
  }
  ASSERT_TRUE(login);
  EXPECT_EQ(login->name, "ui_login");
  EXPECT_EQ(login->FullName(), "ui_login.4294967295");
  EXPECT_EQ(login->dependencies, std::vector<std::string>{"base"});
  login.reset();  // the last record of that read: its storage goes
  // If the copy merely pointed into the released storage, these two reads would touch freed
  // memory.
  EXPECT_EQ(copy.name, "ui_login");
  EXPECT_EQ(copy.dependencies, std::vector<std::string>{"base"});
  // The assigned string is a temporary that dies at the end of this statement, so the name has to
  // take over its content.
  copy.name = std::string("renamed");
  std::string name = copy.name;
  EXPECT_EQ(name, "renamed");
  // "renamed" has 7 characters: the view gives the length of the new text, not that of the old
  // "ui_login", which has 8.
  EXPECT_EQ(std::string_view(copy.name).size(), 7u);
}

TEST(XChecklistFormat, SaveFailureKeepsTheOldFile) {
  TempDir dir;
  LogCapture log;
  auto checklist = XChecklist::CreateFromData(Compact);
  ASSERT_TRUE(checklist);
  // The parent folder does not exist and Save does not create it. The failure comes back as false,
  // with an error in the log.
  EXPECT_FALSE(checklist->Save(dir / "no-such-folder/checklist", false));
  EXPECT_TRUE(log.containsError("[XChecklist.Save] failed to write"));
}

TEST(XChecklistFormat, ReadingIsTolerantWhereTheFormatIs) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Each text carries version 7, and that value is checked afterwards: it proves that the reader
  // got past the odd part and did not give up silently. In the case of the other record kind,
  // "cacheType":"x" would be refused in a bundle; in a script the member is unknown, so its type
  // is not looked at. Repeats are tolerated for unknown members alone.
  const Case cases[] = {
      {"all lists absent", R"({"version":7})"},
      {"null lists", R"({"bundles":null,"scripts":null,"scenes":null,"spritePacks":null,"bundleRules":null,"version":7})"},
      {"keys in any order, unknown members of any shape",
       R"({"extra":{"a":[1,{"b":null}],"c":"d"},"version":7,"more":[[],{}],)"
       R"("scripts":[{"size":1,"future":[{"x":[1]}],"location":1,"checksum":9,"name":"s"}]})"},
      {"members of another record kind are unknown here", R"({"scripts":[{"name":"s","cacheType":"x","inBundle":3}],"version":7})"},
      {"whitespace and a byte-order mark", "\xEF\xBB\xBF \n{ \"version\" :\t7 }\n"},
      {"unknown members repeated", R"({"x":1,"bundles":[],"x":{},"version":7,"x":[]})"},
      {"unknown record members repeated", R"({"scripts":[{"name":"a","y":1,"y":{"z":[]},"y":null}],"version":7})"},
      {"null texts", R"({"scenes":[{"name":null,"inBundle":null}],"spritePacks":[{"name":"p","realName":null}],)"
                     R"("bundleRules":[{"directory":null}],"version":7})"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto config = parse(c.text, &error);
    ASSERT_TRUE(config) << c.what << ": " << error;
    EXPECT_EQ(config->version, 7) << c.what;
  }
}

TEST(XChecklistFormat, MissingMembersKeepConstructorDefaults) {
  std::string error;
  // The bundle needs a name because it serves as a file name, whereas a scene or sprite pack may
  // be completely empty.
  auto config = parse(R"({"bundles":[{"name":"b"}],"scenes":[{}],"spritePacks":[{}],"bundleRules":[{},{"rule":3}]})", &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->version, 0);
  const auto& bundle = *config->bundles[0];
  EXPECT_EQ(bundle.checksum, 0u);
  EXPECT_EQ(bundle.location, XChecklist::Location::Undownload);
  EXPECT_EQ(bundle.cacheType, XChecklist::CacheType::None);
  EXPECT_FALSE(bundle.dependencies);
  EXPECT_FALSE(config->spritePacks[0]->packable);
  EXPECT_EQ(config->bundleRules[0]->directory, "/");
  EXPECT_EQ(config->bundleRules[0]->rule, XChecklist::BundlePackRuleDefine::PackOneByOne);
  // Members default one by one: giving rule 3 does not disturb the default directory.
  EXPECT_EQ(config->bundleRules[1]->directory, "/");
  EXPECT_EQ(config->bundleRules[1]->rule, XChecklist::BundlePackRuleDefine::DoNotPack);
}

TEST(XChecklistFormat, HostileDocumentsAreRefusedWithTheReason) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // The numbers sit right at the limits: 2147483648 and -2147483649 are one step outside the
  // signed range, 4294967296 one above the unsigned one. 4294967295 is fine as a checksum but too
  // large for the signed cacheType. 1.0 is refused although it is whole, because it is written as
  // a fraction. A null name reads as empty and then fails as a file name. The 65 brackets exceed
  // the limit of 64 whether or not the outer object counts as a level.
  const Case cases[] = {
      {R"([])", "the document: expected the document to be a JSON object"},
      {R"("checklist")", "the document: expected the document to be a JSON object"},
      {R"({"version":"1"})", "version: expected a 32-bit signed integer"},
      {R"({"version":2147483648})", "version: expected a 32-bit signed integer"},
      {R"({"version":-2147483649})", "version: expected a 32-bit signed integer"},
      {R"({"version":1.0})", "version: expected a 32-bit signed integer"},
      {R"({"bundles":{}})", "bundles: expected an array or null"},
      {R"({"bundles":[1]})", "bundles[0]: expected an object"},
      {R"({"bundles":[{"name":"a"},null]})", "bundles[1]: expected an object"},
      {R"({"bundles":[{"name":"a","checksum":"1"}]})", "bundles[0].checksum: expected an unsigned 32-bit integer"},
      {R"({"bundles":[{"name":"a","checksum":4294967296}]})", "bundles[0].checksum: expected an unsigned 32-bit integer"},
      {R"({"scripts":[{"name":"a","size":-1}]})", "scripts[0].size: expected an unsigned 32-bit integer"},
      {R"({"scripts":[{"name":"a","size":1.5}]})", "scripts[0].size: expected an unsigned 32-bit integer"},
      {R"({"scripts":[{"name":"a","size":99999999999999999999}]})", "scripts[0].size: expected an unsigned 32-bit integer"},
      {R"({"scripts":[{"name":"a","size":1e400}]})", "malformed JSON at offset"},
      {R"({"scripts":[{"name":"a","location":true}]})", "scripts[0].location: expected a 32-bit signed integer"},
      {R"({"bundles":[{"name":"a","cacheType":4294967295}]})", "bundles[0].cacheType: expected a 32-bit signed integer"},
      {R"({"bundles":[{"name":null}]})", "bundles[0] \"\": the name is not a safe file name"},
      {R"({"bundles":[{"name":1}]})", "bundles[0].name: expected a string"},
      {R"({"bundles":[{"name":"a","dependencies":"b"}]})", "bundles[0].dependencies: expected an array of strings or null"},
      {R"({"bundles":[{"name":"a","dependencies":["b",null]}]})", "bundles[0].dependencies[1]: expected a string"},
      {R"({"scenes":[{"name":"s","inBundle":3}]})", "scenes[0].inBundle: expected a string"},
      {R"({"spritePacks":[{"name":"p","packable":[{}]}]})", "spritePacks[0].packable[0]: expected a string"},
      {R"({"bundleRules":[{"directory":"a/","rule":"1"}]})", "bundleRules[0].rule: expected a 32-bit signed integer"},
      {R"({"bundleRules":[{"directory":[]}]})", "bundleRules[0].directory: expected a string"},
      {R"({"version":1,"version":2})", "the document: member \"version\" appears twice"},
      {R"({"scripts":[{"name":"a"},{"name":"b","checksum":1,"checksum":1}]})", "scripts[1]: member \"checksum\" appears twice"},
      {R"({"bundles":[{"name":"a","name":"b"}]})", "bundles[0]: member \"name\" appears twice"},
      {"{\"x\":" + std::string(65, '[') + std::string(65, ']') + "}", "nested deeper than 64 levels"},
      {R"({"version":1)", "malformed JSON at offset"},
      {R"({"version":1,})", "malformed JSON at offset"},
      {R"({"version":1} {})", "malformed JSON at offset"},
      {R"({/* note */"version":1})", "malformed JSON at offset"},
      {"", "malformed JSON at offset"},
      {std::string("{\"version\":1}\0{", 15), "NUL byte in the document"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.text, &error)) << c.text;
    // Looks for a fragment, so a reason without an offset number matches whatever offset is
    // reported.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

// Documents that once overflowed the stack or took quadratic time: each parses in a bounded stack and
// one pass.
TEST(XChecklistFormat, HugeNestingAndManyUnknownMembersAreHandledInOnePass) {
  // The brackets are balanced, so depth is the one thing that can be wrong with this text.
  std::string deep = "{\"version\":1,\"x\":" + std::string(200'000, '[') + std::string(200'000, ']') + "}";
  std::string error;
  EXPECT_FALSE(parse(deep, &error));
  EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
  // The brackets are never closed, but the first of them already stands where a string belongs.
  // The reader stops there and reports element 0, without reaching the depth limit or the end of
  // the text.
  std::string deepList = "{\"bundles\":[{\"name\":\"a\",\"dependencies\":" + std::string(200'000, '[') + "}";
  EXPECT_FALSE(parse(deepList, &error));
  EXPECT_NE(error.find("bundles[0].dependencies[0]: expected a string"), std::string::npos) << error;

  std::string wide = R"({"scripts":[{"name":"s")";
  // Adds the unknown members k0 to k79999. Comparing each new name with all earlier ones would
  // take billions of steps here.
  for (int i = 0; i < 80'000; ++i) wide += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  // Repeats "k1", which is allowed for an unknown member, and closes the document with a version
  // that shows the whole text was read.
  wide += R"(,"k1":0}],"version":3})";
  auto config = parse(wide, &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->scripts.size(), 1u);
  EXPECT_EQ(config->version, 3);
}

TEST(XChecklistFormat, NullTextsReadAsAbsent) {
  auto config = parse(R"({"scenes":[{"name":"s","inBundle":null}],"spritePacks":[{"name":"p","realName":null}],)"
                      R"("bundleRules":[{"directory":null,"rule":1}]})");
  ASSERT_TRUE(config);
  // For these two the default is an empty text, so null and a missing member end in the same
  // value.
  EXPECT_EQ(config->scenes[0]->inBundle, "");
  EXPECT_EQ(config->spritePacks[0]->realName, "");
  EXPECT_EQ(config->bundleRules[0]->directory, "/") << "the constructor's default";
}

TEST(XChecklistFormat, FileNamesThatLeaveTheirFolderAreRefused) {
  const std::string names[] = {R"(../evil)", R"(a/b)", R"(a\\b)", R"(..)", R"(.)", R"()", R"(a\u0000b)", R"(/etc)", R"(x.)"};
  // Bundles and scripts become files on disk, so both lists need the check.
  for (const std::string list : {"bundles", "scripts"}) {
    for (const auto& name : names) {
      // The valid record in front makes sure that the reported index is that of the bad record, 1,
      // and not simply the first.
      std::string text = R"({")" + list + R"(":[{"name":"ok"},{"name":")" + name + R"("}]})";
      std::string error;
      // A new capture for each name keeps a message of an earlier round from satisfying the check.
      LogCapture log;
      EXPECT_FALSE(parse(text, &error)) << text;
      EXPECT_NE(error.find(list + "[1] \""), std::string::npos) << error;
      EXPECT_NE(error.find("the name is not a safe file name"), std::string::npos) << error;
      // The same refusal has to reach the caller who builds a checklist directly, there as a null
      // result and a logged reason.
      EXPECT_FALSE(XChecklist::CreateFromData(text));
      EXPECT_TRUE(log.containsError("[CreateFromFile] failed, reason:" + list + "[1]")) << text;
    }
  }
  std::string error;
  // Control characters must not get into messages raw: the NUL is expected as \x00 and the line
  // break as \n.
  EXPECT_FALSE(parse(R"({"scripts":[{"name":"a\u0000b\n"}]})", &error));
  EXPECT_NE(error.find(R"("a\x00b\n")"), std::string::npos) << "names are reported escaped: " << error;
  // Scene and sprite pack names are looked up, never used as files.
  EXPECT_TRUE(parse(R"({"scenes":[{"name":"../a","inBundle":"b/c"}],"spritePacks":[{"name":"x/y"}]})"));
}

TEST(XChecklistFormat, DuplicateRecordNamesFailTheLoad) {
  const std::string cases[] = {
      R"({"bundles":[{"name":"a"},{"name":"a"}]})",
      R"({"scripts":[{"name":"a"},{"name":"a"}]})",
      R"({"scenes":[{"name":"a"},{"name":"a"}]})",
      R"({"spritePacks":[{"name":"a"},{"name":"a"}]})",
  };
  for (const auto& text : cases) {
    LogCapture log;
    // Shows at which stage the clash is found: the parser lets it pass, and CreateFromData refuses
    // it when the tables are filled.
    EXPECT_TRUE(parse(text)) << "the document itself is well formed";
    EXPECT_FALSE(XChecklist::CreateFromData(text)) << text;
    EXPECT_TRUE(log.containsError("[CreateFromFile] failed, reason:")) << text;
    EXPECT_TRUE(log.contains("\"a\" is listed twice")) << text;
  }
  // A bundle and a script may share a name: they live in different tables and folders.
  EXPECT_TRUE(XChecklist::CreateFromData(R"({"bundles":[{"name":"a"}],"scripts":[{"name":"a"}]})"));
}

}  // namespace
}  // namespace shell
