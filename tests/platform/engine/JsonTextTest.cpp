/*
 * Checks the JSON parser's limits and error messages, and that strings keep their full length. A
 * refused text must leave the document null and an error that says where or why.
 */
#include "platform/engine/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* name;
  std::string text;
  bool ok;
  const char* errorPart;
};

TEST(JsonTextTest, ParsesDocumentsAndRefusesWhatIsNotOne) {
  const Case cases[] = {
      {"object", R"({"a": [1, {"b": null}]})", true, ""},
      {"at the depth limit", std::string(64, '[') + std::string(64, ']'), true, ""},
      {"past the depth limit", std::string(65, '[') + std::string(65, ']'), false, "nested deeper than 64"},
      // Deep enough to overflow the stack of a recursive parser.
      {"hostile nesting", std::string(200000, '['), false, "nested deeper than 64"},
      {"syntax error", "{\n  \"a\": }", false, "line 2, column 8"},
      {"trailing garbage", "{} x", false, "line 1, column 4"},
      {"NUL inside", std::string("{}\0{}", 5), false, "NUL byte"},
      {"empty", "", false, "empty"},
  };
  for (const auto& c : cases) {
    rapidjson::Document document;
    std::string error;
    EXPECT_EQ(engine::JsonText::Parse(c.text, document, error), c.ok) << c.name;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
    if (!c.ok) {
      EXPECT_TRUE(document.IsNull()) << c.name;
    }
  }
}

TEST(JsonTextTest, KeepsValuesAndTakesAnotherLimit) {
  rapidjson::Document document;
  std::string error;
  ASSERT_TRUE(engine::JsonText::Parse(R"({"name": "a\u0000b", "n": 3})", document, error));
  // An escaped NUL is allowed, and the string must not be cut at it.
  EXPECT_EQ(engine::JsonText::String(document["name"]), std::string("a\0b", 3));
  EXPECT_EQ(document["n"].GetInt(), 3);
  // With a limit of 1 the second bracket is already too deep.
  EXPECT_FALSE(engine::JsonText::Parse("[[1]]", document, error, 1));
}

}  // namespace
