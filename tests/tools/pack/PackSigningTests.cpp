// Signed packs: the key pair the tool makes, the digests of the server checklist and the signature files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "pack/PackCommand.h"
#include "pack/PackContent.h"
#include "platform/engine/Files.h"
#include "shell/assets/ContentSignature.h"
#include "shell/assets/Sha256.h"
#include "support/TempDir.h"
#include "tools/pack/PackTestSupport.h"

namespace {
using namespace packtest;
using shell::ContentSignature;

TEST(PackSigningTest, KeygenWritesAPairAndNeverOverwrites) {
  testsupport::TempDir dir;
  const std::string key = dir.path() + "/studio.key";
  ASSERT_EQ(pack::keygenAndReport(key), 0);
  struct stat info {};
  ASSERT_EQ(::stat(key.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: a regular file with mode 0100600
  // gives 0600, readable and writable by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto privatePem = engine::files::read(key);
  const auto publicPem = engine::files::read(key + ".pub");
  ASSERT_TRUE(privatePem && publicPem);
  std::string error;
  EXPECT_TRUE(ContentSignature::ParsePublicKey(*publicPem, error)) << error;

  // A file the pack does not make is signed under its own name.
  const std::string chunk = dir.path() + "/version.gw";
  ASSERT_TRUE(engine::files::writeAtomic(chunk, "return {resVersion = 3}"));
  ASSERT_EQ(pack::signAndReport(key, {chunk}), 0);
  const std::vector<std::string> keys = {*ContentSignature::ParsePublicKey(*publicPem, error)};
  EXPECT_TRUE(ContentSignature::Verify(keys, "version.gw", "return {resVersion = 3}",
                                       *engine::files::read(chunk + ".sig"), error))
      << error;
  EXPECT_NE(pack::signAndReport(key, {dir.path() + "/missing"}), 0);

  EXPECT_NE(pack::keygenAndReport(key), 0);
  // The refused second call must also leave the existing private key byte for byte as it was,
  // since replacing it would part it from its public key.
  EXPECT_EQ(engine::files::read(key), privatePem);
  std::filesystem::remove(key);
  EXPECT_NE(pack::keygenAndReport(key), 0);  // the public key is there still
}

TEST(PackSigningTest, ServerTreeIsSignedAndCarriesDigests) {
  testsupport::TempDir dir;
  std::string error;
  auto pair = ContentSignature::GenerateKeyPair(error);
  ASSERT_TRUE(pair) << error;
  // The fixed 1234 serves two checks: Verify has to give it back for each signed file, and using
  // the same value again lets the later build come out identical.
  const pack::SigningKey signing{pair->privatePem, 1234};
  const std::string out = dir.path() + "/out";
  auto result = pack::packContent(fixtureSource("basic").string(), out, &signing);
  ASSERT_TRUE(result.ok()) << describe(result);

  const std::vector<std::string> keys = {*ContentSignature::ParsePublicKey(pair->publicPem, error)};
  for (const std::string name : {"server/brightmoor_entrance.json", "server/android2/checklist.7"}) {
    SCOPED_TRACE(name);
    auto bytes = engine::files::read(out + "/" + name);
    auto signature = engine::files::read(out + "/" + name + ".sig");
    ASSERT_TRUE(bytes && signature);
    // The signature is checked against the file name without its folders, so
    // "server/android2/checklist.7" is verified as "checklist.7". On success Verify returns the
    // number that was signed along with the content.
    EXPECT_EQ(ContentSignature::Verify(keys, std::filesystem::path(name).filename().string(), *bytes, *signature, error),
              1234)
        << error;
  }

  auto server = loadChecklist(out + "/server/android2/checklist.7");
  ASSERT_TRUE(server);
  size_t files = 0;
  for (const auto& bundle : server->GetPacks()) {
    // The digest recorded in the checklist is compared with one computed afresh from the file in
    // the output tree, so a digest taken from other bytes than those written would show.
    EXPECT_EQ(bundle->sha256.view(), shell::Sha256::OfFile(out + "/server/android2/bundle/" + bundle->FullName()))
        << bundle->name;
    ++files;
  }
  for (const auto& script : server->GetScripts()) {
    EXPECT_EQ(script->sha256.view(), shell::Sha256::OfFile(out + "/server/android2/scripts/" + script->FullName()));
    ++files;
  }
  // Without this count, a checklist that lists nothing would pass, because neither loop would run.
  EXPECT_GT(files, 0u);

  // The package is what an unsigned build ships, byte for byte; a signed build at the same time again is identical.
  testsupport::TempDir plain;
  ASSERT_TRUE(pack::packContent(fixtureSource("basic").string(), plain.path()).ok());
  // Both trees are read back with paths relative to their own root, which makes them comparable
  // although they lie in different temporary folders.
  auto signedTree = readTree(out), plainTree = readTree(plain.path());
  for (const auto& [path, bytes] : plainTree)
    if (path.starts_with("package/")) {
      // at() throws when the signed tree lacks the path, so a missing package file fails the test
      // just as differing bytes do.
      EXPECT_EQ(signedTree.at(path), bytes) << path;
    }
  testsupport::TempDir again;
  ASSERT_TRUE(pack::packContent(fixtureSource("basic").string(), again.path(), &signing).ok());
  // Compares everything, the .sig files included, so the signatures must also repeat for the same
  // key, number and content.
  EXPECT_EQ(readTree(again.path()), signedTree);

  // The fixture is the one that packed well above, so the refusal comes from the key text, which
  // is no PEM.
  const pack::SigningKey notAKey{"not a key", 1};
  EXPECT_FALSE(pack::packContent(fixtureSource("basic").string(), dir.path() + "/bad", &notAKey).ok());
}

}  // namespace
