// Matchmaking as logic, on a clock the test moves by hand: creating, listing, joining, host-only
// refresh and drop, expiry, and how the secrets are kept.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/services/MatchRegistry.h"
#include "engine/services/PasswordHash.h"

namespace eng::services {
namespace {

// Time stands still until Advance is called. The function from Fn keeps a pointer to this object,
// so the clock has to outlive the registry that uses it; the tests declare it first for that
// reason. Advance cuts to whole milliseconds, which makes 0.001 s the smallest useful step.
struct ManualClock {
  int64_t ms = 1'800'000'000'000;
  UnixClock Fn() {
    return [this] { return ms; };
  }
  void Advance(double seconds) { ms += static_cast<int64_t>(seconds * 1000.0); }
};

// Settings that Create accepts as they are, so a test changes just the part it is about. The join
// test expects this address and port back for the matches that do not set their own.
MatchSettings Match(std::string name, std::string password = {}, bool listed = true) {
  MatchSettings s;
  s.name = std::move(name);
  s.size = 4;
  s.listed = listed;
  s.password = std::move(password);
  s.hostAddress = "192.168.1.20";
  s.hostPort = 7777;
  return s;
}

// Keeps the page's order, so comparing with a list of names checks the sorting as well as the
// content.
std::vector<std::string> Names(const MatchPage& page) {
  std::vector<std::string> out;
  for (const MatchListing& m : page.matches) out.push_back(m.name);
  return out;
}

// Each case starts from accepted settings and spoils one field, so a refusal can only come from
// that field. The message is searched for one word, which leaves its wording free as long as it
// names the setting.
TEST(MatchRegistry, CreateRefusesBadSettingsAndSaysWhich) {
  struct Case {
    const char* name;
    void (*spoil)(MatchSettings&);
    const char* messageMentions;
  };
  // The lengths sit one past the limit: 65 for a name and 129 for a password, against the 64 and
  // 128 accepted further down. Of the broken UTF-8 names, one has a lead byte followed by an
  // ordinary character and the other ends after two bytes of a three-byte character.
  const std::vector<Case> cases = {
      {"empty name", [](MatchSettings& s) { s.name = ""; }, "name"},
      {"blank name", [](MatchSettings& s) { s.name = "   "; }, "name"},
      {"long name", [](MatchSettings& s) { s.name = std::string(65, 'n'); }, "name"},
      {"control character", [](MatchSettings& s) { s.name = "a\nb"; }, "name"},
      {"not UTF-8", [](MatchSettings& s) { s.name = "\xC3\x28"; }, "name"},
      {"UTF-8 cut mid-character", [](MatchSettings& s) { s.name = "Zed \xE2\x82"; }, "name"},
      {"size 0", [](MatchSettings& s) { s.size = 0; }, "size"},
      {"negative size", [](MatchSettings& s) { s.size = -3; }, "size"},
      {"huge size", [](MatchSettings& s) { s.size = 1 << 30; }, "size"},
      {"long password", [](MatchSettings& s) { s.password = std::string(129, 'p'); }, "password"},
      {"no address", [](MatchSettings& s) { s.hostAddress = ""; }, "address"},
      {"address with a space", [](MatchSettings& s) { s.hostAddress = "1.2.3.4 evil"; }, "address"},
      {"long address", [](MatchSettings& s) { s.hostAddress = std::string(256, 'a'); }, "address"},
      {"port 0", [](MatchSettings& s) { s.hostPort = 0; }, "port"},
  };
  ManualClock clock;
  MatchRegistry registry(clock.Fn());
  for (const Case& c : cases) {
    MatchSettings s = Match("fine");
    c.spoil(s);
    const auto out = registry.Create(s);
    EXPECT_EQ(out.error, MatchError::BadRequest) << c.name;
    EXPECT_NE(out.message.find(c.messageMentions), std::string::npos) << c.name << ": " << out.message;
  }
  // None of the refused settings may leave a match behind.
  EXPECT_EQ(registry.Count(), 0u);

  // The edges themselves are fine, and every match gets its own id and token.
  MatchSettings edge = Match(std::string(64, 'n'), std::string(128, 'p'));
  edge.size = 64;
  edge.hostPort = 65535;
  const auto a = registry.Create(edge);
  const auto b = registry.Create(Match("  Zed Hunters  "));
  ASSERT_TRUE(a.ok()) << a.message;
  ASSERT_TRUE(b.ok()) << b.message;
  EXPECT_NE(a.value.id, b.value.id);
  EXPECT_NE(a.value.hostToken, b.value.hostToken);
  EXPECT_EQ(a.value.hostToken.size(), 32u);
  // The other match's name is all n's, so the filter finds only this one. It also shows that the
  // filter ignores case.
  EXPECT_EQ(Names(registry.List(0, 10, "zed").value), std::vector<std::string>{"Zed Hunters"}) << "names are trimmed";
}

// Seven matches are made and six can be listed, in the order they were created. The total counts
// what passes the filter over all pages, not what is on the page asked for.
TEST(MatchRegistry, ListFiltersPagesHidesUnlistedAndMarksPrivate) {
  ManualClock clock;
  MatchRegistry registry(clock.Fn());
  for (const MatchSettings& s : {Match("Zed Hunters"), Match("Quiet Farm"), Match("zed camp"),
                                 Match("ZEDS ONLY", "letmein"), Match("Hidden zed", "", false), Match("Bandit Town"),
                                 Match("Last Stand")}) {
    ASSERT_TRUE(registry.Create(s).ok());
  }

  struct Case {
    int page;
    int pageSize;
    std::string filter;
    std::vector<std::string> names;
    int total;
  };
  // Page 1 of size 2 for "zed" shows how it works: the filter leaves Zed Hunters, zed camp and
  // ZEDS ONLY, the first two belong to page 0, so one name remains while the total stays 3. An
  // unlisted match adds nothing to the total either, so "hidden" gives 0.
  const std::vector<Case> cases = {
      {0, 3, "", {"Zed Hunters", "Quiet Farm", "zed camp"}, 6},
      {1, 3, "", {"ZEDS ONLY", "Bandit Town", "Last Stand"}, 6},
      {2, 3, "", {}, 6},
      {0, 100, "ZED", {"Zed Hunters", "zed camp", "ZEDS ONLY"}, 3},
      {1, 2, "zed", {"ZEDS ONLY"}, 3},
      {0, 10, " farm ", {"Quiet Farm"}, 1},
      {0, 10, "hidden", {}, 0},
      {0, 10, "nothing like it", {}, 0},
      {500000, 100, "", {}, 6},  // far past the end: no overflow, just nothing
  };
  for (const Case& c : cases) {
    const auto out = registry.List(c.page, c.pageSize, c.filter);
    ASSERT_TRUE(out.ok()) << out.message;
    EXPECT_EQ(Names(out.value), c.names) << "page " << c.page << " filter '" << c.filter << "'";
    EXPECT_EQ(out.value.total, c.total) << "page " << c.page << " filter '" << c.filter << "'";
    EXPECT_EQ(out.value.page, c.page);
    EXPECT_EQ(out.value.pageSize, c.pageSize);
  }
  for (const MatchListing& m : registry.List(0, 100, "").value.matches) {
    EXPECT_EQ(m.isPrivate, m.name == "ZEDS ONLY") << m.name;
    EXPECT_EQ(m.size, 4);
  }

  // A page size of 100 is accepted in the table above, so 101 is the first one too large. A page
  // past the end is an empty success, but a negative page is a refusal.
  for (auto [page, size] : {std::pair{-1, 10}, {0, 0}, {0, -5}, {0, 101}}) {
    EXPECT_EQ(registry.List(page, size, "").error, MatchError::BadRequest) << page << " " << size;
  }
  // One character more than the longest name a match can have.
  EXPECT_EQ(registry.List(0, 10, std::string(65, 'z')).error, MatchError::BadRequest);
}

// Covers open, private and unlisted matches; unlisted ones are absent from List but can still be
// joined by whoever knows the id.
TEST(MatchRegistry, JoinHandsOutTheHostOnlyForTheRightPassword) {
  ManualClock clock;
  MatchRegistry registry(clock.Fn());
  MatchSettings open = Match("open");
  open.hostAddress = "10.0.0.5";
  open.hostPort = 4000;
  const MatchId openId = registry.Create(open).value.id;
  const MatchId lockedId = registry.Create(Match("locked", "Tr0ub4dor&3")).value.id;
  const MatchId unlistedId = registry.Create(Match("unlisted", "", false)).value.id;

  struct Case {
    const char* name;
    MatchId id;
    std::string password;
    MatchError error;
  };
  // A password typed for an open match is ignored. For the private one the near misses matter: a
  // different case and a correct beginning must both fail.
  const std::vector<Case> cases = {
      {"open, nothing typed", openId, "", MatchError::None},
      {"open, something typed", openId, "whatever", MatchError::None},
      {"private, right", lockedId, "Tr0ub4dor&3", MatchError::None},
      {"private, wrong", lockedId, "tr0ub4dor&3", MatchError::WrongPassword},
      {"private, a prefix", lockedId, "Tr0ub4dor", MatchError::WrongPassword},
      {"private, nothing typed", lockedId, "", MatchError::WrongPassword},
      {"unlisted, by id", unlistedId, "", MatchError::None},
      {"no such match", 999, "", MatchError::NotFound},
  };
  for (const Case& c : cases) {
    const auto out = registry.Join(c.id, c.password);
    EXPECT_EQ(out.error, c.error) << c.name;
    if (out.ok()) {
      // Only the open match was given its own address and port, so a mix-up between matches would
      // show here.
      EXPECT_EQ(out.value.address, c.id == openId ? "10.0.0.5" : "192.168.1.20") << c.name;
      EXPECT_EQ(out.value.port, c.id == openId ? 4000 : 7777) << c.name;
    } else {
      EXPECT_TRUE(out.value.address.empty()) << c.name << ": a refusal gives nothing away";
    }
  }
}

// Two matches are needed so that a genuine token, valid for another match, can be tried and not
// just made-up text.
TEST(MatchRegistry, OnlyTheHostTokenRefreshesOrDrops) {
  ManualClock clock;
  MatchRegistry registry(clock.Fn());
  const auto mine = registry.Create(Match("mine")).value;
  const auto theirs = registry.Create(Match("theirs")).value;

  EXPECT_EQ(registry.Heartbeat(mine.id, theirs.hostToken).error, MatchError::WrongToken);
  EXPECT_EQ(registry.Drop(mine.id, theirs.hostToken).error, MatchError::WrongToken);
  EXPECT_EQ(registry.Drop(mine.id, "").error, MatchError::WrongToken);
  // The id is looked up before the token counts: an unknown id is NotFound even with a real token.
  EXPECT_EQ(registry.Drop(777, mine.hostToken).error, MatchError::NotFound);
  // Succeeds only if the refused drops above left the match in place.
  EXPECT_TRUE(registry.Heartbeat(mine.id, mine.hostToken).ok());

  ASSERT_TRUE(registry.Drop(mine.id, mine.hostToken).ok());
  EXPECT_EQ(registry.Join(mine.id, "").error, MatchError::NotFound);
  EXPECT_EQ(Names(registry.List(0, 10, "").value), std::vector<std::string>{"theirs"});
  EXPECT_EQ(registry.Drop(mine.id, mine.hostToken).error, MatchError::NotFound) << "dropped once only";
  EXPECT_EQ(registry.Heartbeat(mine.id, mine.hostToken).error, MatchError::NotFound);
}

// The count goes 1 for the host, 2 after a join, back to 1 by heartbeat, then 4 after three more
// joins, where it stays through one refused join and two refused heartbeats.
TEST(MatchRegistry, PlayersAreCountedOnJoinAndSetByTheHostsHeartbeat) {
  ManualClock clock;
  MatchRegistry registry(clock.Fn());
  const auto m = registry.Create(Match("counted")).value;  // room for 4
  // Reads the count through List, as a client would see it; at(0) throws if the match has gone.
  auto players = [&] { return registry.List(0, 10, "").value.matches.at(0).players; };
  EXPECT_EQ(players(), 1) << "the host";
  ASSERT_TRUE(registry.Join(m.id, "").ok());
  EXPECT_EQ(players(), 2);
  ASSERT_TRUE(registry.Heartbeat(m.id, m.hostToken, 1).ok()) << "that player never arrived";
  EXPECT_EQ(players(), 1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(registry.Join(m.id, "").ok());
  EXPECT_EQ(registry.Join(m.id, "").error, MatchError::MatchFull) << "no address handed out for a full match";
  EXPECT_EQ(players(), 4) << "never more than the match holds";
  // The match holds 4, so 5 is the first count over its size.
  EXPECT_EQ(registry.Heartbeat(m.id, m.hostToken, 5).error, MatchError::BadRequest);
  EXPECT_EQ(registry.Heartbeat(m.id, m.hostToken, -1).error, MatchError::BadRequest);
  ASSERT_TRUE(registry.Heartbeat(m.id, m.hostToken).ok()) << "a heartbeat without a count keeps it";
  // Also shows that the refused counts of 5 and -1 were not stored.
  EXPECT_EQ(players(), 4);
}

// Both matches start at 0 s and one is refreshed at 20 s. At 30 s the quiet one is exactly 30 s
// old and stays; at 30.001 s it is gone, while the other is only 10.001 s from its heartbeat.
// Expiry therefore needs an age above the limit, not equal to it.
TEST(MatchRegistry, MatchesOfHostsThatStopRefreshingExpire) {
  ManualClock clock;
  MatchRegistry registry(clock.Fn(), 30.0);
  const auto kept = registry.Create(Match("kept alive")).value;
  const auto quiet = registry.Create(Match("gone quiet")).value;

  clock.Advance(20);
  ASSERT_TRUE(registry.Heartbeat(kept.id, kept.hostToken).ok());
  clock.Advance(10);  // the quiet one is exactly at its limit: still there
  EXPECT_EQ(registry.Count(), 2u);
  clock.Advance(0.001);
  EXPECT_EQ(Names(registry.List(0, 10, "").value), std::vector<std::string>{"kept alive"});
  // An expired match has to vanish for join and heartbeat too, not just from the list.
  EXPECT_EQ(registry.Join(quiet.id, "").error, MatchError::NotFound);
  EXPECT_EQ(registry.Heartbeat(quiet.id, quiet.hostToken).error, MatchError::NotFound) << "too late to refresh";

  clock.Advance(20);  // 30.001 s since the kept one's heartbeat
  // Count is the first call after the clock moves, so it must leave out expired matches without
  // help from List or Join.
  EXPECT_EQ(registry.Count(), 0u);

  // Nonsense for a time-to-live falls back to the default rather than expiring everything at once.
  MatchRegistry odd(clock.Fn(), -5.0);
  EXPECT_EQ(odd.TtlSeconds(), 30.0);
}

// Checks salts, verification, the plain digest, the comparison and the random tokens by their
// results; how long the hashing or the comparison takes is not measured.
TEST(PasswordHash, SaltedStretchedAndComparedWhole) {
  const SaltedHash a = HashPassword("correct horse");
  const SaltedHash b = HashPassword("correct horse");
  EXPECT_NE(a.salt, b.salt) << "each password gets its own salt";
  EXPECT_NE(a.digest, b.digest) << "so equal passwords do not look equal when stored";
  EXPECT_TRUE(VerifyPassword("correct horse", a));
  EXPECT_TRUE(VerifyPassword("correct horse", b));
  // One character short, one trailing space, another case and nothing at all: unlike match names,
  // passwords are not trimmed.
  for (const char* wrong : {"correct hors", "correct horse ", "Correct horse", ""}) {
    EXPECT_FALSE(VerifyPassword(wrong, a)) << wrong;
  }
  // Nothing of the password itself is in what is stored.
  const std::string stored(reinterpret_cast<const char*>(a.digest.data()), a.digest.size());
  EXPECT_EQ(stored.find("horse"), std::string::npos);

  // The plain digest is SHA-256 itself (the standard "abc" test value).
  const Digest abc = Sha256("abc");
  const Digest expected = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
                           0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
  EXPECT_EQ(abc, expected);

  // The shorter one is a true beginning of x, so a comparison that stopped at the shorter length
  // would wrongly call them equal.
  const std::vector<uint8_t> x = {1, 2, 3}, y = {1, 2, 4}, shorter = {1, 2};
  EXPECT_TRUE(ConstantTimeEqual(x, x));
  EXPECT_FALSE(ConstantTimeEqual(x, y));
  EXPECT_FALSE(ConstantTimeEqual(x, shorter));

  // A set drops duplicates, so 50 entries at the end mean that all 50 tokens differ.
  std::set<std::string> tokens;
  for (int i = 0; i < 50; ++i) {
    const std::string t = RandomHex(16);
    // Each of the 16 bytes is written as two hex digits, which gives 32 characters.
    ASSERT_EQ(t.size(), 32u);
    ASSERT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
    tokens.insert(t);
  }
  EXPECT_EQ(tokens.size(), 50u);
}

}  // namespace
}  // namespace eng::services
