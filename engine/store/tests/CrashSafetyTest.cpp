// A process killed at any moment must leave a file that opens as it was at the end of some whole frame,
// and that keeps every frame whose commit had returned.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>

#include "StoreTestSupport.h"
#include "engine/store/KeyValueStore.h"

namespace eng {
namespace {

using storetest::Reports;
using storetest::TempDir;

constexpr int kIntKeys = 200;
constexpr int kTextKeys = 20;
constexpr int kStartedMark = -1;
constexpr int kMaxFrames = 20000;         // a child nobody kills still ends
constexpr int kMessageTimeoutMs = 10000;  // a stuck child fails the test instead of hanging it
// Long texts make each commit span many pages, so a kill often lands inside one.
const std::string kPadding(2000, '#');

std::string IntKey(int i) { return "int/" + std::to_string(i); }
std::string TextKey(int i) { return "text/" + std::to_string(i); }
std::string TextFor(int frame) { return std::to_string(frame) + "|" + kPadding; }

// The child's whole life: frames of writes, each reported on `out` once CommitFrame has returned.
[[noreturn]] void RunFrames(const std::string& path, int firstFrame, int out, KeyValueStore::Sharing sharing) {
  auto store = KeyValueStore::Open(path, {}, nullptr, sharing);
  if (!store) _exit(3);
  int mark = kStartedMark;
  if (write(out, &mark, sizeof mark) != static_cast<ssize_t>(sizeof mark)) _exit(5);
  for (int frame = firstFrame; frame < firstFrame + kMaxFrames; ++frame) {
    for (int i = 0; i < kIntKeys; ++i) store->SetInt(IntKey(i), frame);
    for (int i = 0; i < kTextKeys; ++i) store->SetString(TextKey(i), TextFor(frame));
    store->CommitFrame();
    if (store->PendingWrites() != 0) _exit(4);
    if (write(out, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(5);
  }
  _exit(0);  // no destructors: the parent judges the file as the frames left it
}

class FrameChild {
 public:
  FrameChild(const std::string& path, int firstFrame, KeyValueStore::Sharing sharing) {
    int fds[2];
    if (pipe(fds) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      RunFrames(path, firstFrame, fds[1], sharing);
    }
    close(fds[1]);
    in_ = fds[0];
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
  }
  ~FrameChild() {
    Kill();
    if (in_ >= 0) close(in_);
  }
  FrameChild(const FrameChild&) = delete;
  FrameChild& operator=(const FrameChild&) = delete;

  bool running() const { return pid_ > 0; }

  // The next message, or false on end of stream or after the timeout.
  bool Next(int* message, int timeoutMs = kMessageTimeoutMs) {
    char* dst = reinterpret_cast<char*>(message);
    size_t got = 0;
    while (got < sizeof *message) {
      pollfd p{in_, POLLIN, 0};
      int ready = poll(&p, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      ssize_t n = read(in_, dst + got, sizeof *message - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    if (*message != kStartedMark) lastCommitted_ = *message;
    return true;
  }

  // SIGKILL, reap, then read what the child reported before it died. Returns the wait status.
  int Kill() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGKILL);
    while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    int message;
    while (Next(&message, 0)) {
    }
    return status_;
  }

  int lastCommitted() const { return lastCommitted_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int status_ = 0;
  int lastCommitted_ = -1;
};

// The file opens untouched, and every key holds the same frame: one the child had committed, or a later one.
void ExpectOneWholeFrame(const std::string& path, int lastCommitted, bool mayBeEmpty) {
  Reports reports;
  std::string error;
  auto store = KeyValueStore::Open(path, reports.fn(), &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_TRUE(reports.lines->empty()) << reports.All();
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos) << entry.path();
  }
  if (store->KeyCount() == 0) {
    EXPECT_TRUE(mayBeEmpty) << "the frames the child committed are gone";
    return;
  }
  ASSERT_EQ(store->KeyCount(), static_cast<size_t>(kIntKeys + kTextKeys));
  const int frame = store->GetInt(IntKey(0), -1);
  EXPECT_GE(frame, lastCommitted);
  int mixed = 0;
  for (int i = 0; i < kIntKeys; ++i) mixed += store->GetInt(IntKey(i), -1) != frame ? 1 : 0;
  for (int i = 0; i < kTextKeys; ++i) mixed += store->GetString(TextKey(i)) != TextFor(frame) ? 1 : 0;
  EXPECT_EQ(mixed, 0) << "keys from other frames than " << frame;
}

void ExpectKilled(int status) {
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child ended by itself (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
}

TEST(KeyValueStoreCrash, KilledMidBurstKeepsOneWholeFrame) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  using Sharing = KeyValueStore::Sharing;
  struct Round {
    int framesBeforeKill;
    int extraDelayUs;  // pushes the kill to a different point of a frame
    Sharing sharing;   // alternating, so each kind of opening takes over the log the other left
  };
  const Round rounds[] = {{1, 0, Sharing::Shared},        {2, 300, Sharing::Exclusive}, {5, 100, Sharing::Shared},
                          {12, 700, Sharing::Exclusive},  {20, 1500, Sharing::Shared},  {30, 50, Sharing::Exclusive},
                          {8, 2500, Sharing::Exclusive},  {3, 200, Sharing::Shared}};
  int round = 0;
  for (const Round& r : rounds) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Frame numbers grow from round to round, so a frame left from an earlier round cannot pass.
    const int firstFrame = ++round * 1000000;
    {
      FrameChild child(path, firstFrame, r.sharing);
      ASSERT_TRUE(child.running());
      int message = 0;
      ASSERT_TRUE(child.Next(&message)) << "the child never started";
      ASSERT_EQ(message, kStartedMark);
      for (int seen = 0; seen < r.framesBeforeKill; ++seen) ASSERT_TRUE(child.Next(&message)) << "the child stopped";
      usleep(static_cast<useconds_t>(r.extraDelayUs));
      ExpectKilled(child.Kill());
      ASSERT_GE(child.lastCommitted(), firstFrame);
      ExpectOneWholeFrame(path, child.lastCommitted(), false);
    }
  }
}

TEST(KeyValueStoreCrash, KilledWhileCreatingTheStoreLeavesAUsableFile) {
  const int delaysUs[] = {0, 100, 300, 600, 1000, 2000, 4000, 8000};
  for (int i = 0; i < 2 * static_cast<int>(std::size(delaysUs)); ++i) {
    const int delay = delaysUs[i / 2];
    const auto sharing = i % 2 ? KeyValueStore::Sharing::Exclusive : KeyValueStore::Sharing::Shared;
    SCOPED_TRACE("killed " + std::to_string(delay) + "us after the start" + (i % 2 ? ", exclusive" : ""));
    TempDir dir;
    const std::string path = dir.File("new/device.db");
    constexpr int kFirstFrame = 1;
    FrameChild child(path, kFirstFrame, sharing);
    ASSERT_TRUE(child.running());
    usleep(static_cast<useconds_t>(delay));
    ExpectKilled(child.Kill());
    ExpectOneWholeFrame(path, child.lastCommitted(), child.lastCommitted() < kFirstFrame);
  }
}

}  // namespace
}  // namespace eng
