// The development content server answers as a static web server would, and says why it cannot serve.
#include "serve/ContentServer.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "shell/core/Defines.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A server tree: the gateway file and one content file.
void makeTree(const std::string& root) {
  // Creates `root` too when it does not exist yet, as in the test that serves a subfolder; an
  // ofstream would not create the folders itself.
  fs::create_directories(root);
  // The stream is a temporary, closed at the end of the statement, so the file is complete on disk
  // before a server starts on the tree.
  std::ofstream(fs::path(root) / std::string(shell::Defines::GatewayFileName)) << R"({"resVersion": "1"})";
  fs::create_directories(fs::path(root) / "android2/scripts");
  // Each of the ten bytes is the digit of its own offset, so the body of a range answer shows
  // directly which bytes were sent.
  std::ofstream(fs::path(root) / "android2/scripts/main.123") << "0123456789";
}

TEST(ContentServer, APortAnotherServerListensOnIsRefused) {
  testsupport::TempDir older, newer;
  makeTree(older.path());
  makeTree(newer.path());
  serve::ContentServer first(older.path());
  std::string error;
  // Port 0 lets the system choose a free port, which keeps test runs from colliding; port() then
  // tells which one it was.
  ASSERT_TRUE(first.start(0, &error)) << error;

  // A second server on the same port would take a share of the requests and answer from its own tree.
  serve::ContentServer second(newer.path());
  EXPECT_FALSE(second.start(first.port(), &error));
  EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(first.port()) +
                       ": another program listens on it"),
            std::string::npos)
      << error;
}

TEST(ContentServer, AFolderThatIsNotAServerTreeIsRefused) {
  testsupport::TempDir dir;
  std::ofstream(fs::path(dir.path()) / "checklist") << "{}";  // a package folder, say
  serve::ContentServer server(dir.path());
  std::string error;
  EXPECT_FALSE(server.start(0, &error));
  EXPECT_NE(error.find("is not a server tree: it has no gateway file \"" + std::string(shell::Defines::GatewayFileName)),
            std::string::npos)
      << error;
}

TEST(ContentServer, AnswersLikeAStaticServer) {
  testsupport::TempDir dir;
  // The tree is a subfolder so that "secret" can lie next to it: a real file one step above the
  // served root, which the path cases at the end try to reach.
  makeTree(dir / "server");
  std::ofstream(dir / "secret") << "outside the tree";
  serve::ContentServer server(dir / "server");
  std::string error;
  ASSERT_TRUE(server.start(0, &error)) << error;
  httplib::Client client("127.0.0.1", server.port());

  auto whole = client.Get("/android2/scripts/main.123");
  // The result is empty when no answer arrived at all, so it is asserted before anything is read
  // through it.
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, "0123456789");
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
  EXPECT_EQ(whole->get_header_value("Content-Type"), "application/octet-stream");
  const std::string etag = whole->get_header_value("ETag");
  EXPECT_EQ(etag.front(), '"');
  EXPECT_NE(whole->get_header_value("Last-Modified").find(" GMT"), std::string::npos);

  auto gateway = client.Get("/" + std::string(shell::Defines::GatewayFileName));
  ASSERT_TRUE(gateway);
  EXPECT_EQ(gateway->get_header_value("Content-Type"), "application/json");

  // Sends back the tag exactly as received, quotes included. A match means the client's copy is
  // current, so the answer is 304 with no body.
  auto revalidated = client.Get("/android2/scripts/main.123", {{"If-None-Match", etag}});
  ASSERT_TRUE(revalidated);
  EXPECT_EQ(revalidated->status, 304);
  EXPECT_TRUE(revalidated->body.empty());
  // The file has not changed since the date the server itself gave, so this is 304 as well.
  auto sinceDate = client.Get("/android2/scripts/main.123", {{"If-Modified-Since", whole->get_header_value("Last-Modified")}});
  ASSERT_TRUE(sinceDate);
  EXPECT_EQ(sinceDate->status, 304);

  // An open-ended range runs to the last byte: from offset 4 of 10 that is offsets 4 to 9, six
  // bytes.
  auto part = client.Get("/android2/scripts/main.123", {{"Range", "bytes=4-"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "456789");
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 4-9/10");
  // Offset 20 lies past the 10 bytes, so nothing can be sent; the 416 answer still gives the full
  // size after the slash.
  auto pastEnd = client.Get("/android2/scripts/main.123", {{"Range", "bytes=20-"}});
  ASSERT_TRUE(pastEnd);
  EXPECT_EQ(pastEnd->status, 416);
  EXPECT_EQ(pastEnd->get_header_value("Content-Range"), "bytes */10");

  // HEAD must report the length a GET would have, 10, though it carries no body.
  auto head = client.Head("/android2/scripts/main.123");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), "10");

  // A folder, a file that does not exist and three ways up to "secret", the last with its dots
  // percent-encoded (%2e is "."). They share one status, so the answer for "secret" looks like the
  // one for a missing file.
  for (const char* path : {"/android2", "/missing", "/../secret", "/android2/../../secret", "/%2e%2e/secret"}) {
    auto refused = client.Get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
  }
}

}  // namespace
