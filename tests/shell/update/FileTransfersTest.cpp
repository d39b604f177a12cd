#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "UpdateFixture.h"
#include "platform/http/Resume.h"
#include "shell/update/BackgroundJobs.h"
#include "shell/update/FileTransfers.h"

namespace updatetest {
namespace {

namespace fs = std::filesystem;
using shell::FileTransfers;
using Status = FileTransfers::Status;
using testsupport::Route;

// Keeps the update's workers busy until released, so that a test can change the disk between the end of
// a file's transfer and its install. More jobs than there are workers: the install queues behind them.
class HeldWorkers {
 public:
  HeldWorkers() {
    for (int i = 0; i < 16; ++i)
      shell::BackgroundJobs::instance().post([state = state_] {
        std::unique_lock lock(state->mutex);
        state->released.wait(lock, [&] { return state->free; });
      });
  }
  ~HeldWorkers() { Release(); }
  void Release() {
    {
      std::lock_guard lock(state_->mutex);
      state_->free = true;
    }
    state_->released.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable released;
    bool free = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class FileTransfersTest : public ::testing::Test {
 protected:
  FileTransfersTest() { fs::create_directories(folder); }

  // A record of `bytes` served at "/<name>" (or with other bytes, when `served` is given).
  FileTransfers::Record serve(const std::string& name, const std::string& bytes, std::optional<Route> served = {}) {
    server.route("/" + name, served ? *served : Route::file(bytes));
    auto config = makeConfig(1, {Content::bundle(name, bytes)});
    return config.bundles.front();
  }
  std::string stored(const FileTransfers::Record& record) const { return folder + "/" + record->FullName(); }
  void start(FileTransfers& transfers, const FileTransfers::Record& record) {
    transfers.Start(record, server.url("/" + record->name.str()), stored(record));
  }
  // Collects until nothing is active; everything that ended, by name.
  std::map<std::string, FileTransfers::Done> finish(FileTransfers& transfers) {
    std::map<std::string, FileTransfers::Done> ended;
    EXPECT_TRUE(stepUntil(world, [&] {
      for (auto& done : transfers.Collect()) ended.emplace(done.record->name.str(), done);
      return transfers.Active() == 0;
    }));
    return ended;
  }

  engine::testing::World world;
  testsupport::LogCapture log;
  testsupport::TempDir dir;
  testsupport::LoopbackServer server;
  const std::string folder = dir / "bundle";
  FileTransfers::Settings settings{.maxInFlight = 2, .stallTimeoutSeconds = 1};
};

TEST_F(FileTransfersTest, InstallsSmallAndLargeFilesUnderTheirStoredNamesAndResumesAPrefix) {
  const std::string small = randomBytes(3000, 1);
  const std::string large = randomBytes(FileTransfers::kOwnSyncBytes + 5000, 2);
  const std::string resumed = randomBytes(40000, 3);
  auto a = serve("a", small);
  auto b = serve("b", large);
  auto c = serve("c", resumed);
  // What an interrupted attempt left: a prefix and what the first reply said of the file.
  writeFile(stored(c) + ".temp", resumed.substr(0, 10000));
  http::ResumeGuard::write(http::guardPathOf(stored(c) + ".temp"),
                           {"\"" + std::to_string(std::hash<std::string>{}(resumed)) + "\"", resumed.size()});

  FileTransfers transfers(settings);
  for (const auto& record : {a, b, c}) start(transfers, record);
  EXPECT_EQ(transfers.Active(), 3u);
  auto ended = finish(transfers);

  ASSERT_EQ(ended.size(), 3u);
  for (const auto& [name, done] : ended) {
    EXPECT_EQ(done.status, Status::Installed) << name << ": " << done.error;
    EXPECT_EQ(done.checksum, done.record->checksum) << name;
    EXPECT_FALSE(fs::exists(stored(done.record) + ".temp")) << name;
    EXPECT_FALSE(fs::exists(http::guardPathOf(stored(done.record) + ".temp"))) << name;
  }
  EXPECT_TRUE(readFile(stored(a)) == small);
  EXPECT_TRUE(readFile(stored(b)) == large);
  EXPECT_TRUE(readFile(stored(c)) == resumed);
  EXPECT_EQ(server.requests("/c").at(0).header("Range"), "bytes=10000-");
  EXPECT_EQ(transfers.TransferredBytes(), small.size() + large.size() + resumed.size() - 10000);
  EXPECT_EQ(transfers.BytesInFlight(), 0u);
}

TEST_F(FileTransfersTest, AFailedFileNeverReachesItsStoredName) {
  const std::string bytes = randomBytes(20000, 4);
  struct Case {
    const char* what;
    Route served;
    Status status;
    bool keepsPrefix;  // for the next attempt to resume
  };
  const Case cases[] = {
      {"other bytes", Route::file(randomBytes(20000, 5)), Status::ChecksumError, false},
      {"refused", Route::error(404, "missing"), Status::ContentError, false},
      {"longer than its record", Route::file(bytes + "tail"), Status::ContentError, false},
      {"cut short", Route::truncated(bytes.substr(0, 8000), bytes.size()), Status::TransferError, true},
      {"stalled", Route::stalling(bytes, 6000, 10), Status::TransferError, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("f") + std::to_string(&c - cases);
    auto record = serve(name, bytes, c.served);
    FileTransfers transfers(settings);
    start(transfers, record);
    auto ended = finish(transfers);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.begin()->second.status, c.status);
    EXPECT_FALSE(fs::exists(stored(record)));
    EXPECT_EQ(fs::exists(stored(record) + ".temp"), c.keepsPrefix);
    if (c.status != Status::ChecksumError) {
      EXPECT_FALSE(ended.begin()->second.error.empty());
    }
  }
}

// A folder in the way of the stored name stops the rename, also for root.
TEST_F(FileTransfersTest, AFileThatCannotBeRenamedIsAnInstallErrorAndLeavesWhatWasInTheWay) {
  const std::string bytes = randomBytes(5000, 6);
  auto blocked = serve("blocked", bytes);
  auto fine = serve("fine", randomBytes(6000, 7));
  fs::create_directories(stored(blocked));
  writeFile(stored(blocked) + "/inside", "kept");

  FileTransfers transfers(settings);
  start(transfers, blocked);
  start(transfers, fine);
  auto ended = finish(transfers);

  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended.at("blocked").status, Status::InstallError);
  EXPECT_NE(ended.at("blocked").error.find("cannot rename over " + stored(blocked)), std::string::npos)
      << ended.at("blocked").error;
  EXPECT_EQ(readFile(stored(blocked) + "/inside"), "kept");
  EXPECT_FALSE(fs::exists(stored(blocked) + ".temp"));
  // The other file of the same batch is put in place all the same.
  EXPECT_EQ(ended.at("fine").status, Status::Installed);
  EXPECT_TRUE(fs::is_regular_file(stored(fine)));
}

// The bytes of a checked file cannot be made durable: small files share one sync of their folder's file
// system, a large one syncs itself. Neither is put in place, and both say why. The disk changes once the
// client has written the whole file: a small file's install starts when it is collected, a large one's on
// a worker as soon as it is whole, so the workers are held meanwhile.
TEST_F(FileTransfersTest, AFileWhoseBytesCannotBeSyncedIsAnInstallError) {
  auto small = serve("small", randomBytes(4000, 8));
  auto large = serve("large", randomBytes(FileTransfers::kOwnSyncBytes + 100, 9));
  const auto whole = [&](const FileTransfers::Record& record) {
    return stepUntil(world, [&] {
      std::error_code ec;
      return fs::file_size(stored(record) + ".temp", ec) == record->size;
    });
  };
  {
    FileTransfers transfers(settings);
    start(transfers, small);
    ASSERT_TRUE(whole(small));
    // Where the folder was, a file: the folder cannot be opened to sync.
    fs::rename(folder, dir / "moved");
    writeFile(folder, "not a folder");
    auto ended = finish(transfers);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.at("small").status, Status::InstallError);
    EXPECT_NE(ended.at("small").error.find("cannot sync the files in " + folder), std::string::npos)
        << ended.at("small").error;
    EXPECT_EQ(readFile(folder), "not a folder");
    fs::remove(folder);
    fs::rename(dir / "moved", folder);
    EXPECT_FALSE(fs::exists(stored(small)));
  }
  {
    FileTransfers transfers(settings);
    HeldWorkers held;
    start(transfers, large);
    ASSERT_TRUE(whole(large));
    // Gone before its sync: nothing to open.
    fs::remove(stored(large) + ".temp");
    held.Release();
    auto ended = finish(transfers);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.at("large").status, Status::InstallError);
    EXPECT_NE(ended.at("large").error.find("cannot sync " + stored(large) + ".temp"), std::string::npos)
        << ended.at("large").error;
    EXPECT_FALSE(fs::exists(stored(large)));
  }
}

// Destroyed mid-run: the transfer in flight is cancelled and keeps its prefix; an install under way on a
// worker still ends whole.
TEST_F(FileTransfersTest, DestroyedWithATransferInFlightAndAnInstallUnderWay) {
  const std::string bytes = randomBytes(30000, 10);
  auto slow = serve("slow", bytes, Route::stalling(bytes, 5000, 10));
  auto large = serve("large", randomBytes(FileTransfers::kOwnSyncBytes + 10, 11));
  HeldWorkers held;
  {
    FileTransfers transfers(settings);
    start(transfers, slow);
    start(transfers, large);
    ASSERT_TRUE(stepUntil(world, [&] {
      std::error_code ec;
      return fs::file_size(stored(large) + ".temp", ec) == large->size &&
             fs::file_size(stored(slow) + ".temp", ec) == 5000;
    }));
  }
  held.Release();
  EXPECT_TRUE(stepUntil(world, [&] { return fs::exists(stored(large)); }, 10));
  EXPECT_EQ(readFile(stored(large)).size(), large->size);
  EXPECT_FALSE(fs::exists(stored(slow)));
  EXPECT_EQ(fs::file_size(stored(slow) + ".temp"), 5000u);
}

}  // namespace
}  // namespace updatetest
