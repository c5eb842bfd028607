// The application services a device offers the game: opening web addresses and appending to files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/Module.h"
#include "engine/runtime/Runtime.h"

namespace eng {
namespace {

// Drives a Runtime directly, with log echo off, and reads back what it did through the injected
// URL opener, its log and the disk. The first test feeds addresses through OpenURL, the second
// joins modules to one of two runtimes and looks them up between the joins, and the third appends
// to a temporary file. Each test builds its own Runtime, so no log lines or modules carry over
// from one test to the next.
TEST(Application, OnlyWebAddressesReachTheBrowser) {
  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  Runtime rt(o);
  std::vector<std::string> opened;
  rt.SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  struct Case {
    std::string url;
    bool opens;
  };
  // The scheme is matched without regard to case, and a web scheme alone is not enough: a line
  // break inside the address, or a length of 3020 characters as in the last case, gets it refused
  // too.
  const std::vector<Case> cases = {
      {"https://example.org/store?id=1", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"steam://run/1", false},
      {"/usr/bin/xterm", false},
      {"", false},
      {"https://example.org/\n--new-window", false},
      {"https://example.org/" + std::string(3000, 'a'), false},
  };
  for (const Case& c : cases) {
    const size_t before = opened.size();
    // Without this, a refusal logged for an earlier case would still be found and break the check
    // of an address that opens.
    rt.log().Clear();
    rt.OpenURL(c.url);
    EXPECT_EQ(opened.size(), before + (c.opens ? 1 : 0)) << c.url.substr(0, 40);
    EXPECT_EQ(rt.log().Contains("open address refused", LogLevel::Warning), !c.opens) << c.url.substr(0, 40);
    if (c.opens) EXPECT_EQ(opened.back(), c.url);
  }
  EXPECT_EQ(rt.OpenedURLs(), opened) << "headless runs record exactly what would have opened";
}

// Modules are found by their own type first, else as the first one of that kind; an answer found
// once holds only until another module joins, and each device has its own modules and states.
TEST(Application, ModulesAndStatesAreEachDevicesOwnAndFoundAgainWhenAModuleJoins) {
  struct Transport : Module {};
  struct Loopback : Transport {};
  struct Mixer : Module {};
  struct Counter {
    int value = 0;
  };
  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  Runtime a(o), b(o);
  EXPECT_EQ(a.GetModule<Transport>(), nullptr);
  Loopback& loop = a.AddModule<Loopback>();
  EXPECT_EQ(a.GetModule<Transport>(), &loop) << "joined after the first look: found as a transport";
  EXPECT_EQ(a.GetModule<Loopback>(), &loop);
  EXPECT_EQ(a.GetModule<Mixer>(), nullptr);
  // Transport has already been answered with loop, so this join has to displace an answer that was
  // found, not just an empty one.
  Transport& own = a.AddModule<Transport>();
  EXPECT_EQ(a.GetModule<Transport>(), &own) << "a module of exactly the type asked for comes first";
  EXPECT_EQ(a.GetModule<Loopback>(), &loop);
  Mixer& mixer = a.AddModule<Mixer>();
  EXPECT_EQ(a.GetModule<Mixer>(), &mixer);
  EXPECT_EQ(b.GetModule<Transport>(), nullptr) << "the other device has none";
  EXPECT_EQ(b.GetModule<Mixer>(), nullptr);

  a.State<Counter>().value = 3;
  b.State<Counter>().value = 5;
  EXPECT_EQ(&a.State<Counter>(), &a.State<Counter>());
  EXPECT_EQ(a.State<Counter>().value, 3);
  EXPECT_EQ(b.State<Counter>().value, 5);
}

TEST(Application, AppendingAddsToTheEndAndReportsAFolderThatIsNotThere) {
  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  Runtime rt(o);
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "vk_append_test.txt";
  // A file left by an interrupted run would put old lines ahead of the two expected here.
  std::filesystem::remove(file);
  EXPECT_TRUE(rt.AppendTextToFile(file.string(), "one\n"));
  EXPECT_TRUE(rt.AppendTextToFile(file.string(), "two\n"));
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_EQ(text.str(), "one\ntwo\n");
  // The folder is missing, so the append reports false and logs an error; it neither creates the
  // folder nor throws.
  EXPECT_FALSE(rt.AppendTextToFile((file.parent_path() / "no-such-folder" / "x.txt").string(), "x"));
  EXPECT_TRUE(rt.log().Contains("cannot append", LogLevel::Error));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace eng
