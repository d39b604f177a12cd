#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/testing/World.h"
#include "platform/luavm/Env.h"
#include "shell/assets/XChecklist.h"
#include "shell/update/UpdateStage.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace updatetest {

using shell::UpdateStage;
using shell::XChecklist;

std::string randomBytes(size_t size, uint32_t seed);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// A reply whose body is `bytes` in gzip coding.
testsupport::Route gzipped(const std::string& bytes);

// One content file: a script or a bundle with its bytes.
struct Content {
  std::string name;
  std::string bytes;
  bool isScript = false;
  XChecklist::BundleType bundleType = XChecklist::BundleType::Base;

  static Content bundle(std::string name, std::string bytes,
                        XChecklist::BundleType type = XChecklist::BundleType::Base);
  static Content script(std::string name, std::string bytes);

  uint32_t checksum() const;
  // "<name>.<checksum>"
  std::string storedName() const;
  // The file's path under the platform folder of the server: "bundle/<stored name>".
  std::string serverPath() const;
  // Where an update puts it in persistent storage.
  std::string persistentPath() const;
};

// A fresh checklist config of these files (new records every call), all at `location`.
XChecklist::XChecklistConfig makeConfig(int32_t version, const std::vector<Content>& files,
                                        XChecklist::Location location = XChecklist::Location::Streaming);

// The content server of a test: the platform folder "android2/" with checklists and files, and the gateway
// file at the root, served on loopback. MyAppInfo.gatewayRoot points at it while it lives.
class ContentServer {
 public:
  ContentServer();
  ~ContentServer();

  testsupport::LoopbackServer& http() { return server_; }
  const std::string& folder() const { return dir_.path(); }
  // The URL path of a file under the platform folder: "/android2/" + path.
  static std::string platformPath(const std::string& path);

  void gateway(const std::string& json);
  // Writes the server checklist "checklist.<version>" and every file it lists.
  void publish(int32_t version, const std::vector<Content>& files);
  void putFile(const Content& file);

 private:
  testsupport::TempDir dir_;
  testsupport::LoopbackServer server_;
  std::string oldGatewayRoot_;
};

// The application package's checklist (the files themselves are not needed by an update).
void shipChecklist(int32_t version, const std::vector<Content>& files);
// An installed checklist in persistent storage, with its files, written for the running app version.
void installChecklist(int32_t version, const std::vector<Content>& files);
// A gateway document for Android with a resource version and any further members of the section.
std::string gatewayJson(int32_t resVersion, const std::string& moreMembers = "");

// What the handler saw at one stage report.
struct Report {
  UpdateStage stage;
  float progress;
  std::string info;
  uint64_t total;  // the handler's totalByte
};

// A Lua environment with the update's classes and a handler that records every report and question
// and answers questions from a script of answers (true accepts, false refuses; none left: accept).
class LuaUpdateRun {
 public:
  LuaUpdateRun();
  ~LuaUpdateRun();

  luavm::Env& env() { return *env_; }
  // Runs Lua code; fails the test on an error.
  void lua(const std::string& code);

  void answers(const std::vector<bool>& answers);
  // Lua gets the answer callbacks but keeps them for later (Lua: `pending`), answering nothing.
  void holdQuestions();
  void beginUpdate(int timeout = 10, bool verify = false);
  void beginDownloadMods(const std::vector<std::string>& bundles);

  std::vector<Report> reports();
  std::vector<UpdateStage> stages();
  std::vector<std::string> questions();
  // Steps frames until a final stage was reported (or `seconds` of real time passed).
  bool runToEnd(engine::testing::World& world, double seconds = 30);
  std::optional<UpdateStage> finalStage();

 private:
  std::unique_ptr<luavm::Env> env_;
};

// The device of an update test: application 1.2.3 on Android with the identifier "device-1", fresh
// preferences, and transfers that give up after two silent seconds whatever their speed.
void prepareDevice();

// Steps frames until `done` holds or `seconds` of real time have passed; whether it holds.
bool stepUntil(engine::testing::World& world, const std::function<bool()>& done, double seconds = 30);

// Every file under a folder with its bytes, for comparing disk states.
std::vector<std::pair<std::string, std::string>> snapshot(const std::string& folder);

}  // namespace updatetest
