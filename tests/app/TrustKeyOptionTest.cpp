// `gameshell run --trust-key FILE`: a key that is not an Ed25519 public key stops the run before it boots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/assets/ContentSignature.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

// Runs the real program once per key, on a small boot package. The two PEM texts come from one
// generated pair, so the private key is refused for its kind and not for being malformed.
TEST(TrustKeyOption, OnlyEd25519PublicKeysAreTaken) {
  testsupport::TempDir dir;
  std::string error;
  const auto pair = shell::ContentSignature::GenerateKeyPair(error);
  ASSERT_TRUE(pair) << error;
  struct Case {
    const char* name;
    std::string key;
    bool accepted;
  };
  const std::vector<Case> cases = {{"public key", pair->publicPem, true},
                                   {"private key", pair->privatePem, false},
                                   {"not a key", "hello", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.path() + "/key";
    // Truncating drops the longer key of the case before. The temporary stream closes at the end
    // of this statement, so the text is on disk before the program starts.
    std::ofstream(file, std::ios::trunc) << c.key;
    auto run = testsupport::runProcess({GS_GAMESHELL, "run", "--package", GS_BINARY_DIR "/fixtures/boot/package", "--data",
                                        dir.path() + "/data", "--trust-key", file, "--fixed-step", "0.02", "--frames", "5"},
                                       dir / "tmp");
    // An accepted key lets the run go through its 5 frames and end with status 0.
    EXPECT_EQ(run.status, c.accepted ? 0 : 1) << run.out << run.err;
    // Compares two booleans: the message must appear exactly when the key is refused.
    EXPECT_EQ((run.out + run.err).find("is not an Ed25519 public key") != std::string::npos, !c.accepted)
        << run.out << run.err;
  }
}

}  // namespace
