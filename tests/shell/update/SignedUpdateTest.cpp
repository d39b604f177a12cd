// Updates with a trusted key set: what a signed server offers installs; whatever a server, a CDN or the
// network path changed is refused before it reaches the installed state.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "UpdateFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "shell/assets/ContentSignature.h"
#include "shell/assets/Crc32.h"
#include "shell/assets/Sha256.h"
#include "shell/assets/XLoader.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/ContentTrust.h"
#include "shell/update/LuaGatewayAdapter.h"
#include "shell/update/StepTask.h"
#include "shell/update/XUpdater.h"

namespace updatetest {
namespace {

using shell::ContentSignature;
using shell::ContentTrust;

// Two key pairs, made once on first use and shared by all tests. The fixture trusts pair 0; pair 1
// stands for a signer that is not trusted. `which` must be 0 or 1.
const ContentSignature::KeyPair& keyPair(int which) {
  static const auto pairs = [] {
    std::string error;
    std::vector<ContentSignature::KeyPair> made;
    for (int i = 0; i < 2; ++i) made.push_back(*ContentSignature::GenerateKeyPair(error));
    return made;
  }();
  return pairs[static_cast<size_t>(which)];
}

// The same bytes with the last four patched so that their CRC-32 is `target`: CRC-32 is affine in the
// message bits, so the patch solves a 32-by-32 system over GF(2).
std::string withCrc(std::string bytes, uint32_t target) {
  // The input must hold at least four bytes, or this subtraction wraps around.
  const size_t at = bytes.size() - 4;
  const uint32_t base = shell::Crc32::Compute(bytes);
  // pivot[b] is a CRC difference whose highest set bit is b, or 0 while none is found.
  // combination[b] is the mask of patch bits that produces that difference.
  uint32_t pivot[32] = {}, combination[32] = {};
  for (uint32_t bit = 0; bit < 32; ++bit) {
    std::string flipped = bytes;
    flipped[at + bit / 8] = static_cast<char>(flipped[at + bit / 8] ^ (1 << (bit % 8)));
    // XOR with base leaves the effect of flipping this one bit. Because the CRC is affine, the
    // effect of flipping several bits is the XOR of their single effects.
    uint32_t v = shell::Crc32::Compute(flipped) ^ base, c = 1u << bit;
    // Gaussian elimination from the top bit down: a difference is reduced by the pivots already
    // found until its highest bit has no pivot, and then becomes that pivot itself. c goes through
    // the same XORs, so it keeps naming the bits that make up v.
    for (int b = 31; b >= 0 && v; --b) {
      if (!((v >> b) & 1)) continue;
      if (!pivot[b]) {
        pivot[b] = v;
        combination[b] = c;
        break;
      }
      v ^= pivot[b];
      c ^= combination[b];
    }
  }
  // The difference the patch has to cause in the CRC.
  uint32_t want = base ^ target, chosen = 0;
  // Each XOR clears bit b and can change only lower bits, which the loop has yet to visit, so want
  // ends at 0. This needs a pivot for each bit, which holds because distinct patches of the last
  // 32 bits give distinct CRCs.
  for (int b = 31; b >= 0; --b)
    if ((want >> b) & 1) {
      want ^= pivot[b];
      chosen ^= combination[b];
    }
  // Uses the same bit numbering as the loop that measured the effects: bit 10, for example, is bit
  // 2 of byte at + 1.
  for (uint32_t bit = 0; bit < 32; ++bit)
    if ((chosen >> bit) & 1) bytes[at + bit / 8] = static_cast<char>(bytes[at + bit / 8] ^ (1 << (bit % 8)));
  return bytes;
}

std::string installedPath() { return engine::files::join(shell::Defines::PersistentDataPath(), "checklist"); }

// Each test starts with key 0 trusted and version 1 both shipped and installed. Tests publish
// version 2 on the server, perhaps change it, run an update and then look at the installed state.
class SignedUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prepareDevice();
    // Keeps the waits between retries short, since refused updates are run many times here.
    shell::XUpdater::retryBackoffSeconds = 0.01f;
    std::string error;
    ASSERT_TRUE(ContentTrust::AddKey(keyPair(0).publicPem, error)) << error;
    shipChecklist(1, shipped);
    installChecklist(1, shipped);
  }
  // Trusted keys are static state, so a key left in place would also apply to later tests.
  void TearDown() override { ContentTrust::ResetKeys(); }

  // Writes a file of the server at a path below its root, with its signature by `key` when given.
  void serve(const std::string& path, const std::string& bytes, std::optional<int> key, int64_t signedAt = 1000) {
    writeFile(server.folder() + "/" + path, bytes);
    std::error_code ec;
    // Drops a signature left by an earlier call, so that a file served without a key is really
    // unsigned. The error code absorbs the case where there is none.
    std::filesystem::remove(server.folder() + "/" + path + ".sig", ec);
    if (!key) return;
    std::string error;
    // The signature covers the bare file name, without its folder, along with the bytes and the
    // time.
    auto signature = ContentSignature::Sign(keyPair(*key).privatePem, std::filesystem::path(path).filename().string(),
                                            bytes, signedAt, error);
    ASSERT_TRUE(signature) << error;
    writeFile(server.folder() + "/" + path + ".sig", *signature);
  }

  // The server checklist of `version` with a SHA-256 per record, and its files.
  std::string signedChecklist(int32_t version, const std::vector<Content>& files) {
    auto config = makeConfig(version, files, XChecklist::Location::Data);
    // The digests are taken from the same bytes that are put on the server below, so records and
    // files agree until a test changes one of them.
    for (const auto& record : config.scripts) record->sha256 = shell::Sha256::Hex(bytesOf(files, record->name));
    for (const auto& record : config.bundles) record->sha256 = shell::Sha256::Hex(bytesOf(files, record->name));
    for (const auto& file : files) server.putFile(file);
    return config.ToJson(false);
  }
  static std::string bytesOf(const std::vector<Content>& files, std::string_view name) {
    for (const auto& file : files)
      if (file.name == name) return file.bytes;
    // An unknown name gives empty bytes.
    return {};
  }

  // Serves the gateway and the checklist with the same key, or both unsigned for std::nullopt.
  // gatewaySignedAt goes to the gateway alone; the checklist keeps the default time of 1000. The
  // content is v2 whatever the version number.
  void publish(int32_t version, std::optional<int> key = 0, int64_t gatewaySignedAt = 1000) {
    serve(std::string(shell::Defines::GatewayFileName), gatewayJson(version), key, gatewaySignedAt);
    serve("android2/checklist." + std::to_string(version), signedChecklist(version, v2), key);
  }

  UpdateStage runUpdate() {
    LuaUpdateRun run;
    run.beginUpdate();
    EXPECT_TRUE(run.runToEnd(world));
    // None stands for a run that reached no final stage in time. The run is destroyed on return,
    // which clears the updater for the next one.
    return run.finalStage().value_or(UpdateStage::None);
  }

  // The installed state is the one the test began with.
  void expectOldContentInstalled() {
    // Looks at the state twice: first the checklist and files on disk, then what the loader picks
    // when it starts from them.
    auto installed = XChecklist::CreateFromData(readFile(installedPath()));
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->Version(), 1);
    for (const auto& file : shipped) EXPECT_EQ(readFile(file.persistentPath()), file.bytes) << file.name;
    // And it is what boots.
    shell::XLoader::Initialize(true);
    ASSERT_TRUE(shell::XLoader::CurrentCheckList);
    EXPECT_EQ(shell::XLoader::CurrentCheckList->Version(), 1);
    shell::XLoader::CurrentCheckList.reset();
  }

  engine::testing::World world;
  testsupport::LogCapture log;
  ContentServer server;
  const std::vector<Content> shipped = {Content::script("main", "old main"), Content::bundle("hero", "old hero")};
  const std::vector<Content> v2 = {Content::script("main", randomBytes(3000, 1)),
                                   Content::bundle("hero", randomBytes(200000, 2))};
};

TEST_F(SignedUpdateTest, SignedContentInstalls) {
  publish(2);
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  auto installed = XChecklist::CreateFromData(readFile(installedPath()));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->Version(), 2);
  for (const auto& file : v2) EXPECT_EQ(readFile(file.persistentPath()), file.bytes) << file.name;
  // An accepted gateway's signing time is remembered; the rollback test below builds on this.
  EXPECT_EQ(ContentTrust::LastGatewaySignedAt(), 1000);
}

TEST_F(SignedUpdateTest, WhatTheKeyDidNotSignIsRefusedWithNothingInstalled) {
  const std::string checklistPath = "android2/checklist.2";
  struct Case {
    const char* name;
    // Runs after a good version 2 has been published, and spoils one thing in it.
    std::function<void()> tamper;
    std::string logLine;
  };
  const std::vector<Case> cases = {
      {"tampered checklist",
       [&] {
         std::string text = readFile(server.folder() + "/" + checklistPath);
         // "size": with its quotes and colon is 7 characters long, so this replaces the first
         // digit of a size. The sizes are 3000 and 200000, so a 9 does change the text, and it
         // stays valid JSON.
         text[text.find("\"size\":") + 7] = '9';
         writeFile(server.folder() + "/" + checklistPath, text);
       },
       "XUpdater._UpdateResource: refused the checklist. checklist.2: the signature was not made by a trusted key"},
      {"tampered file with its CRC-32 recomputed",
       [&] {
         // Stored names are made of the name and the CRC-32, so with an equal CRC the forged
         // bundle overwrites the real one at the same path. Its size is equal too, which leaves
         // the SHA-256 as the check that can tell them apart.
         Content forged = v2[1];
         forged.bytes[100] = static_cast<char>(forged.bytes[100] ^ 0x5a);
         forged.bytes = withCrc(forged.bytes, v2[1].checksum());
         ASSERT_EQ(forged.checksum(), v2[1].checksum());
         server.putFile(forged);
       },
       "[XUpdater._DownloadResourceFile] : hero does not match the SHA-256 of its signed record: refused"},
      {"missing gateway signature",
       [&] { std::filesystem::remove(server.folder() + "/brightmoor_entrance.json.sig"); },
       "JsonGatewayAdapter.MakeRequest refused the gateway file: no signature file brightmoor_entrance.json.sig"},
      {"missing checklist signature",
       [&] { std::filesystem::remove(server.folder() + "/" + checklistPath + ".sig"); },
       "XUpdater._UpdateResource: refused the checklist. no signature file checklist.2.sig"},
      {"signed by another key",
       [&] { serve("brightmoor_entrance.json", gatewayJson(2), 1); },
       "JsonGatewayAdapter.MakeRequest refused the gateway file: brightmoor_entrance.json: the signature was not "
       "made by a trusted key"},
      {"signature of another file",
       [&] {
         // This signature is genuine and by the trusted key, but it was made for the gateway's
         // name and bytes.
         std::filesystem::copy_file(server.folder() + "/brightmoor_entrance.json.sig",
                                    server.folder() + "/" + checklistPath + ".sig",
                                    std::filesystem::copy_options::overwrite_existing);
       },
       "XUpdater._UpdateResource: refused the checklist. checklist.2: the signature was not made by a trusted key"},
      {"checklist without digests",
       [&] { serve(checklistPath, makeConfig(2, v2, XChecklist::Location::Data).ToJson(false), 0); },
       "bundle \"hero\" has no SHA-256"},
  };
  // publish writes the files and signatures anew, which undoes the previous case's change.
  // Clearing the log makes sure the expected line comes from this case, so that a refusal for
  // another reason fails the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    publish(2);
    c.tamper();
    EXPECT_EQ(runUpdate(), UpdateStage::LagNet);
    EXPECT_TRUE(log.contains(c.logLine));
    expectOldContentInstalled();
  }
}

TEST_F(SignedUpdateTest, NoRollbackToAnOlderVersionOrGateway) {
  // A signed gateway of a newer time stamp was accepted once.
  publish(2, 0, 5000);
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);

  // The old gateway, replayed: its signature is good but older than the one accepted.
  log.clear();
  // Signed at 4000, below the 5000 accepted before, so it is refused although the version it
  // announces is higher than the installed one.
  serve(std::string(shell::Defines::GatewayFileName), gatewayJson(3), 0, 4000);
  EXPECT_EQ(runUpdate(), UpdateStage::LagNet);
  EXPECT_TRUE(log.contains("was signed at 4000, before the gateway accepted last (5000)"));

  // A fresh gateway that announces an older version than the installed one.
  log.clear();
  // 6000 is later than 5000, so the time check passes and the refusal comes from the version: 1 is
  // below the installed 2.
  serve(std::string(shell::Defines::GatewayFileName), gatewayJson(1), 0, 6000);
  EXPECT_EQ(runUpdate(), UpdateStage::LagNet);
  EXPECT_TRUE(log.contains("refused the gateway's version 1: the installed content is of 2"));
  auto installed = XChecklist::CreateFromData(readFile(installedPath()));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->Version(), 2);
}

TEST_F(SignedUpdateTest, WithoutAKeySignedAndUnsignedContentBothUpdate) {
  // Takes back the key added in SetUp; without any key, signatures are not required.
  ContentTrust::ResetKeys();
  ASSERT_FALSE(ContentTrust::Enabled());
  publish(2);  // digests in the checklist are a member the reader keeps but does not need
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  publish(3, std::nullopt);
  ASSERT_EQ(runUpdate(), UpdateStage::Finish);
  auto installed = XChecklist::CreateFromData(readFile(installedPath()));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->Version(), 3);
}

TEST_F(SignedUpdateTest, LuaGatewayChunkRunsOnlyWhenSigned) {
  LuaUpdateRun lua;
  // The chunk sets a global when it runs, so the test can tell a chunk that was never executed
  // from one whose result was merely dropped.
  const std::string chunk = "ranChunk = true; return {resVersion = 4}";
  // In turn: no signature, the untrusted key, the trusted key.
  for (std::optional<int> key : {std::optional<int>{}, std::optional<int>{1}, std::optional<int>{0}}) {
    SCOPED_TRACE(key ? *key : -1);
    serve(std::string(shell::LuaGatewayAdapter::kFileName), chunk, key);
    lua.lua("ranChunk = false");
    auto adapter = std::make_shared<shell::LuaGatewayAdapter>();
    {
      shell::StepTask task(adapter->MakeRequest(5));
      ASSERT_TRUE(stepUntil(world, [&] { return task.done(); }));
    }
    // An empty optional does not equal 0, so only the last of the three cases is trusted.
    const bool trusted = key == 0;
    EXPECT_EQ(adapter->Success(), trusted);
    EXPECT_EQ(lua.env().getGlobal<bool>("ranChunk"), trusted);
  }
}

TEST(ContentSignatureTest, KeysAndSignatureFilesAreChecked) {
  std::string error;
  EXPECT_TRUE(ContentSignature::ParsePublicKey(keyPair(0).publicPem, error));
  // The PEM and the bare base64 text of one key must parse to the same value.
  EXPECT_EQ(ContentSignature::ParsePublicKey(keyPair(0).publicBase64, error),
            ContentSignature::ParsePublicKey(keyPair(0).publicPem, error));
  for (const char* bad : {"", "not a key", "AAAA", "-----BEGIN PUBLIC KEY-----\nxx\n-----END PUBLIC KEY-----\n"})
    EXPECT_FALSE(ContentSignature::ParsePublicKey(bad, error)) << bad;
  EXPECT_FALSE(ContentSignature::ParsePublicKey(keyPair(0).privatePem, error));  // a private key is no trusted key

  const std::vector<std::string> keys = {*ContentSignature::ParsePublicKey(keyPair(0).publicPem, error)};
  auto signature = ContentSignature::Sign(keyPair(0).privatePem, "f", "bytes", 77, error);
  ASSERT_TRUE(signature) << error;
  // Verify returns the signing time on success, which is why it is compared with 77 and not just
  // tested for a value.
  EXPECT_EQ(ContentSignature::Verify(keys, "f", "bytes", *signature, error), 77);
  // The next three change one input each: the file name, the bytes, the set of trusted keys.
  EXPECT_FALSE(ContentSignature::Verify(keys, "g", "bytes", *signature, error));
  EXPECT_FALSE(ContentSignature::Verify(keys, "f", "bytez", *signature, error));
  EXPECT_FALSE(ContentSignature::Verify({}, "f", "bytes", *signature, error));
  std::string restamped = *signature;
  // The signing time is covered by the signature, so an old file cannot be passed off as newer by
  // editing it.
  restamped.replace(restamped.find("77"), 2, "99");
  EXPECT_FALSE(ContentSignature::Verify(keys, "f", "bytes", restamped, error));
  // Malformed signature files: wrong types, bad base64, a time beyond the 64-bit range, deep
  // nesting. The one with an explicit length needs it, since a plain C string would end at the
  // embedded zero byte.
  const std::vector<std::string> hostile = {
      "", "{}", "[1]", R"({"signedAt": 1, "signature": "AAAA"})", R"({"signedAt": "1", "signature": 5})",
      "{\"signedAt\": 1, \"signature\": \"\x01\"}", R"({"signedAt": 1, "signature": "===="})",
      R"({"signedAt": 1e300, "signature": ""})", std::string("{\"signedAt\": 77, \0\"signature\": 1}", 31),
      std::string(2000, '[') + std::string(2000, ']')};
  for (const auto& bad : hostile) EXPECT_FALSE(ContentSignature::Verify(keys, "f", "bytes", bad, error)) << bad;
  EXPECT_FALSE(ContentSignature::Verify(keys, "f", "bytes", std::string(8192, ' '), error));
  EXPECT_FALSE(ContentSignature::Sign(keyPair(0).publicPem, "f", "bytes", 1, error));
}

}  // namespace
}  // namespace updatetest
