/*
 * Supplies what the update tests share: content with checksummed names, a local server that
 * publishes it, a simulated device, and a Lua script that drives the updater. A test prepares the
 * device, ships or installs a checklist, publishes a newer version with its gateway, then begins a
 * run and steps the world until a final stage is recorded. The gateway root, preferences and
 * updater settings used here are global state, so the server and the run undo part of it in their
 * destructors.
 */
#include "UpdateFixture.h"

#include <zlib.h>

#include <stdexcept>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Files.h"
#include "platform/luavm/Table.h"
#include "shell/assets/Crc32.h"
#include "shell/core/Defines.h"
#include "shell/core/GamePrefs.h"
#include "shell/core/MyAppInfo.h"
#include "shell/kit/PhoneKit.h"
#include "shell/update/XUpdater.h"
#include "shell/update/lua_update.h"

namespace updatetest {

namespace fs = std::filesystem;

testsupport::Route gzipped(const std::string& bytes) {
  z_stream stream{};
  // 16 + 15 window bits: a gzip wrapper around the deflate stream.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound is an upper limit for the compressed size, so a single deflate call with Z_FINISH
  // can write the whole stream. Any result but Z_STREAM_END is therefore an error.
  std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  auto route = testsupport::Route::ok(std::move(out), "application/json");
  // Tells the client to unpack the body.
  route.headers.emplace_back("Content-Encoding", "gzip");
  return route;
}

// The same size and seed give the same bytes on each run, as the output of mt19937 is fixed by the
// standard.
std::string randomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng());
  return bytes;
}

// A file that is missing or can't be opened reads as an empty string, so tests check existence
// separately where it matters.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates missing parent folders and replaces an existing file.
void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

Content Content::bundle(std::string name, std::string bytes, XChecklist::BundleType type) {
  return Content{std::move(name), std::move(bytes), false, type};
}

Content Content::script(std::string name, std::string bytes) { return Content{std::move(name), std::move(bytes), true}; }

uint32_t Content::checksum() const { return shell::Crc32::Compute(std::string_view(bytes)); }

// The name with the CRC-32 in decimal after a dot. Changed bytes give a new name, so files of
// several versions can share a folder.
std::string Content::storedName() const { return name + "." + std::to_string(checksum()); }

std::string Content::serverPath() const {
  return std::string(isScript ? shell::Defines::LuaScriptFolderName : shell::Defines::BundleFolderName) + "/" + storedName();
}

// The path below the persistent folder is the same as the one below the server's platform folder.
std::string Content::persistentPath() const {
  return engine::files::join(shell::Defines::PersistentDataPath(), serverPath());
}

// Builds the records from the real bytes, so checksum and size match what putFile serves. All
// records get the same location.
XChecklist::XChecklistConfig makeConfig(int32_t version, const std::vector<Content>& files,
                                        XChecklist::Location location) {
  XChecklist::XChecklistConfig config;
  config.version = version;
  for (const auto& file : files) {
    if (file.isScript) {
      auto record = std::make_shared<XChecklist::Script>();
      record->name = file.name;
      record->checksum = file.checksum();
      record->size = static_cast<uint32_t>(file.bytes.size());
      record->location = location;
      config.scripts.push_back(record);
    } else {
      auto record = std::make_shared<XChecklist::Bundle>();
      record->name = file.name;
      record->checksum = file.checksum();
      record->size = static_cast<uint32_t>(file.bytes.size());
      record->location = location;
      record->bundleType = file.bundleType;
      // No bundle made here depends on another.
      record->dependencies = std::vector<std::string>{};
      config.bundles.push_back(record);
    }
  }
  return config;
}

// The old root is saved in the initializer list, before the body replaces it.
ContentServer::ContentServer() : oldGatewayRoot_(shell::MyAppInfo::gatewayRoot) {
  server_.serveFolder(dir_.path());
  shell::MyAppInfo::gatewayRoot = server_.url("/");
}

ContentServer::~ContentServer() { shell::MyAppInfo::gatewayRoot = oldGatewayRoot_; }

// Adds the slashes on both sides of the platform folder, so the result can be appended to a folder
// path directly.
std::string ContentServer::platformPath(const std::string& path) {
  return "/" + std::string(shell::Defines::AndroidResFolder) + "/" + path;
}

// The gateway lies at the server's root, outside the platform folder that holds checklists and
// content.
void ContentServer::gateway(const std::string& json) {
  writeFile(dir_ / std::string(shell::Defines::GatewayFileName), json);
}

void ContentServer::putFile(const Content& file) { writeFile(dir_.path() + platformPath(file.serverPath()), file.bytes); }

// Adds to what is there: checklists and files of versions published earlier stay on the server.
void ContentServer::publish(int32_t version, const std::vector<Content>& files) {
  writeFile(dir_.path() + platformPath("checklist." + std::to_string(version)), makeConfig(version, files).ToJson(false));
  for (const auto& file : files) putFile(file);
}

// Writes only the checklist into the package folder; the files it names are not put there.
void shipChecklist(int32_t version, const std::vector<Content>& files) {
  writeFile(engine::files::join(shell::Defines::StreamingAssetsPath(), "checklist"),
            makeConfig(version, files).ToJson(true));
}

void installChecklist(int32_t version, const std::vector<Content>& files) {
  writeFile(engine::files::join(shell::Defines::PersistentDataPath(), "checklist"),
            makeConfig(version, files, XChecklist::Location::Data).ToJson(false));
  for (const auto& file : files) writeFile(file.persistentPath(), file.bytes);
  // Stores the app version code beside the installed checklist. prepareDevice has to run before
  // this, because it sets the version and resets the preferences.
  shell::GamePrefs::SaveInt(shell::XUpdater::externalCheckListDependAppVersionPrefKey, shell::MyAppInfo::appVersionCode());
}

// moreMembers is raw JSON without a leading comma. gatewayJson(2) gives {"Android": {"resVersion":
// 2}}.
std::string gatewayJson(int32_t resVersion, const std::string& moreMembers) {
  return "{\"Android\": {\"resVersion\": " + std::to_string(resVersion) + (moreMembers.empty() ? "" : ", ") +
         moreMembers + "}}";
}

// The classes are registered first because the script uses them through CS. `final` keeps the
// first end stage and ignores later ones. Questions take their answers from the queue in order;
// once it is empty, table.remove gives nil, which counts as ok. While `holding` is set, the
// callbacks are parked in `pending` instead.
LuaUpdateRun::LuaUpdateRun() {
  shell::registerUpdateClasses();
  env_ = luavm::Env::create();
  lua(R"(
    reports, questions, answers, pending, holding = {}, {}, {}, {}, false
    hander = CS.UpdaterHander()
    hander.onUpdateStageChanged = function(stage)
      reports[#reports + 1] = {stage = stage, progress = hander.progress, info = hander.lastInfo, total = hander.totalByte}
      local S = CS.XUpdater.UpdateStage
      if final == nil and (stage == S.Finish or stage == S.DownloadApk or stage == S.LagNet or stage == S.ServerMaintantence or stage == S.DiskFull) then
        final = stage
      end
    end
    hander.onHandleComfirm = function(state, ok, cancel)
      questions[#questions + 1] = state
      if holding then pending[#pending + 1] = {ok = ok, cancel = cancel} return end
      if table.remove(answers, 1) == false then cancel() else ok() end
    end
  )");
}

// The updater was given the handler with its Lua callbacks, so it and the gateway are cleared
// before the environment is disposed.
LuaUpdateRun::~LuaUpdateRun() {
  shell::XUpdater::Clear();
  shell::XUpdater::gateway.reset();
  env_->dispose();
}

// A failed ASSERT returns from this method only; the caller goes on with the test marked as
// failed.
void LuaUpdateRun::lua(const std::string& code) {
  auto done = env_->doString(code);
  ASSERT_TRUE(done.ok()) << done.error();
}

// Replaces answers not yet used. {true, false} becomes "answers = {true,false,}"; Lua allows the
// trailing comma.
void LuaUpdateRun::answers(const std::vector<bool>& list) {
  std::string code = "answers = {";
  for (bool answer : list) code += answer ? "true," : "false,";
  lua(code + "}");
}

void LuaUpdateRun::holdQuestions() { lua("holding = true"); }

void LuaUpdateRun::beginUpdate(int timeout, bool verify) {
  lua("CS.XUpdater.BeginUpdate(hander, " + std::to_string(timeout) + ", " + (verify ? "true" : "false") + ")");
}

// Names go into single-quoted Lua strings without escaping, so they must not contain quotes or
// backslashes.
void LuaUpdateRun::beginDownloadMods(const std::vector<std::string>& bundles) {
  std::string list = "{";
  for (const auto& name : bundles) list += "'" + name + "',";
  lua("CS.XUpdater.BeginDownloadMods(hander, 10, " + list + "})");
}

std::vector<Report> LuaUpdateRun::reports() {
  std::vector<Report> out;
  auto table = env_->getGlobal<luavm::Table>("reports");
  if (!table) return out;
  // Lua arrays start at 1. A missing stage or progress is reported as -1, a missing info as empty
  // text.
  for (size_t i = 1; i <= table->length(); ++i) {
    auto entry = table->get<luavm::Table>(static_cast<lua_Integer>(i));
    out.push_back({static_cast<UpdateStage>(entry->get<int32_t>("stage").value_or(-1)),
                   static_cast<float>(entry->get<double>("progress").value_or(-1)), entry->get<std::string>("info").value_or(""),
                   entry->get<uint64_t>("total").value_or(0)});
  }
  return out;
}

std::vector<UpdateStage> LuaUpdateRun::stages() {
  std::vector<UpdateStage> out;
  for (const auto& report : reports()) out.push_back(report.stage);
  return out;
}

std::vector<std::string> LuaUpdateRun::questions() {
  return env_->getGlobal<std::vector<std::string>>("questions").value_or(std::vector<std::string>{});
}

// Empty until the script has seen an end stage, which is what runToEnd waits for.
std::optional<UpdateStage> LuaUpdateRun::finalStage() {
  auto stage = env_->getGlobal<int32_t>("final");
  if (!stage) return std::nullopt;
  return static_cast<UpdateStage>(*stage);
}

bool LuaUpdateRun::runToEnd(engine::testing::World& world, double seconds) {
  return stepUntil(world, [this] { return finalStage().has_value(); }, seconds);
}

// Sets up an Android device with fresh preferences; the platform matches the member that
// gatewayJson writes. Call it before installing content.
void prepareDevice() {
  engine::Application::setVersion("1.2.3");
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  shell::GamePrefs::reset();
  shell::PhoneKit::udid = "device-1";
  shell::XUpdater::transferStallTimeout = 2;
  shell::XUpdater::minimumTransferSpeed = 0;
}

bool stepUntil(engine::testing::World& world, const std::function<bool()>& done, double seconds) {
  return world.stepUntil(done, seconds);
}

// Pairs each file's path relative to the folder with its bytes. Directory order is unspecified, so
// the list is sorted to let two snapshots be compared directly. A missing folder gives the same
// result as an empty one.
std::vector<std::pair<std::string, std::string>> snapshot(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files.emplace_back(fs::relative(entry.path(), folder).string(), readFile(entry.path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace updatetest
