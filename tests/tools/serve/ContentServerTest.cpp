// The development content server: a port it cannot have is an error, never a port shared with another.
#include "serve/ContentServer.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

TEST(ContentServer, APortAnotherServerListensOnIsRefused) {
  testsupport::TempDir older, newer;
  serve::ContentServer first(older.path());
  std::string error;
  ASSERT_TRUE(first.start(0, &error)) << error;

  // A second server on the same port would take a share of the requests and answer from its own tree.
  serve::ContentServer second(newer.path());
  EXPECT_FALSE(second.start(first.port(), &error));
  EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos) << error;
}
