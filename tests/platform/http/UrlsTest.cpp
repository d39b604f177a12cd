/*
 * Checks how addresses are sorted into web and local ones, and how paths turn into file URLs and
 * back.
 */
#include "platform/http/Urls.h"

#include <gtest/gtest.h>

namespace {

using namespace http::urls;

TEST(UrlsTest, TellsWebAddressesFromLocalOnes) {
  struct Case {
    std::string url;
    bool web;
    bool local;
  };
  // The two answers are not opposites: an ftp address and an empty string are neither. The scheme
  // is matched in any case, as HTTPS shows.
  for (const auto& c : std::vector<Case>{{"http://example.com/a", true, false},
                                         {"HTTPS://example.com/a", true, false},
                                         {"file:///data/app/checklist", false, true},
                                         {"/data/app/checklist", false, true},
                                         {"relative/checklist", false, true},
                                         {"ftp://example.com/a", false, false},
                                         {"", false, false}}) {
    EXPECT_EQ(isWeb(c.url), c.web) << c.url;
    EXPECT_EQ(isLocal(c.url), c.local) << c.url;
  }
}

TEST(UrlsTest, FileUrlsRoundTripAwkwardNames) {
  for (std::string path : {"/tmp/plain", "/tmp/with space/a?b#c%d.txt", "/tmp/\xe4\xb8\xad.txt"}) {
    auto url = fileUrl(path);
    ASSERT_TRUE(url) << path;
    // Three slashes mean an empty host followed by an absolute path.
    EXPECT_EQ(url->rfind("file:///", 0), 0u) << *url;
    EXPECT_EQ(url->find(' '), std::string::npos) << *url;
    EXPECT_EQ(localPath(*url), path);
  }
  // An empty host and localhost both mean this machine. Any other host gives no path, so a remote
  // name is not mistaken for a local file.
  EXPECT_EQ(localPath("file://localhost/tmp/x%20y"), "/tmp/x y");
  EXPECT_EQ(localPath("file://otherhost/tmp/x"), std::nullopt);
  EXPECT_EQ(localPath("https://example.com/x"), std::nullopt);
  EXPECT_EQ(localPath("/plain/path"), "/plain/path");
}

}  // namespace
