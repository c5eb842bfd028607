// The shared player list: its text, its copies on the clients, the kills and deaths the host
// counts into it, the kill feed, the scoreboard and the team death-match.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/DamageManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/DeathMatchMod.h"
#include "network/KillFeed.h"
#include "network/NetworkSyncObject.h"
#include "network/PlayerListText.h"
#include "network/PlayerManager.h"
#include "network/PlayersManager.h"
#include "network/ScoreManager.h"
#include "network/Scoreboard.h"
#include "network/tests/SpawnMatch.h"

namespace game {
namespace {

using namespace game::testing;

// ---- the text ---------------------------------------------------------------------------------------

TEST(PlayerListText, TheDocumentedExampleRoundTripsAndIdMinusOneIsLeftOut) {
  // The middle player has id -1 and must not be written, so only the first and last come back.
  const std::vector<PlayerData> players = {{3, 2, "A", 1, "Ann"}, {-1, 9, "A", 9, "ghost"}, {5, 0, "B", 4, "Bo"}};
  const std::string text = WritePlayersText(players, {"A", "B"});
  // Six parts divided by "|", each a list with a "," after every entry. Entries at the same place
  // belong to one player: 3, A, 2, 1, Ann and 5, B, 0, 4, Bo. The last part is the list of teams.
  EXPECT_EQ(text, "3,5,|A,B,|2,0,|1,4,|Ann,Bo,|A,B,");
  std::vector<PlayerData> read;
  std::vector<std::string> teams;
  ASSERT_TRUE(ReadPlayersText(text, read, teams));
  // The closing "," leaves an empty entry in the id list too, but an empty id makes no player.
  EXPECT_EQ(read, (std::vector<PlayerData>{players[0], players[2]}));
  EXPECT_EQ(teams, (std::vector<std::string>{"A", "B", ""})) << "the empty entry after the last \",\" is a team";

  // A list without players is still a valid text; it must not be refused.
  ASSERT_TRUE(ReadPlayersText(WritePlayersText({}, {}), read, teams));
  EXPECT_TRUE(read.empty());
}

TEST(PlayerListText, MalformedTextsAreRefusedAndLeaveNoPlayers) {
  struct Case {
    const char* text;
    bool accepted;
    size_t players;
    const char* why;
  };
  // A text needs exactly six parts, and the per-player lists must be equally long. "B,o" makes
  // three names for two ids, and "B|o" makes a seventh part. "|||||" is six empty parts and so is
  // accepted. In the last case the empty entry stands at the same place in each list, so dropping
  // it leaves 3 and 5 with their own values.
  const Case cases[] = {
      {"3,|A,|x,|1,|Ann,|A,", true, 1, "a number that does not parse reads as 0"},
      {"3,5,|A,|2,0,|1,4,|Ann,Bo,|A,", false, 0, "one team for two players"},
      {"3,5,|A,B,|2,0,|1,4,|Ann,B,o,|A,B,", false, 0, "a name with a \",\" shifts the list"},
      {"3,5,|A,B,|2,0,|1,4,|Ann,B|o,|A,B,", false, 0, "a name with a \"|\" makes a seventh part"},
      {"3,|A,|2,|1,|Ann,", false, 0, "five parts"},
      {"", false, 0, "nothing"},
      {"|||||", true, 0, "no players, one empty team"},
      {"3,,5,|A,,B,|2,,0,|1,,4,|Ann,,Bo,|A,", true, 2, "an empty id is skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Both lists start with old content, so a refused text that left them alone would be noticed.
    std::vector<PlayerData> read = {{1, 1, "old", 1, "old"}};
    std::vector<std::string> teams = {"old"};
    std::string why;
    EXPECT_EQ(ReadPlayersText(c.text, read, teams, &why), c.accepted) << why;
    EXPECT_EQ(read.size(), c.players);
    if (!c.accepted) {
      EXPECT_FALSE(why.empty());
      EXPECT_TRUE(teams.empty());
    }
  }
  std::vector<PlayerData> read;
  std::vector<std::string> teams;
  // The first case again, now for its values: only the "x" becomes 0, while the 7 after it is
  // still read.
  ASSERT_TRUE(ReadPlayersText("3,|A,|x,|7,|Ann,|A,", read, teams));
  EXPECT_EQ(read[0], (PlayerData{3, 0, "A", 7, "Ann"}));
}

// ---- the list in a match ----------------------------------------------------------------------------

PlayersManager* ListOn(eng::Runtime& rt) {
  // Null until the shared object has reached this device, so waiting loops test for it before
  // using the list.
  NetworkSyncObject* shared = NetworkObject(rt);
  return shared ? shared->gameObject().GetComponent<PlayersManager>() : nullptr;
}

// Damage is applied on the host, and a character found on a client is a different object there.
// This finds the host's body with the same number; the result is null if there is none.
CharacterSystem* HostCopy(eng::net::testing::LocalMatch& match, int netId) {
  for (CharacterSystem* c : match.host().FindObjectsOfType<CharacterSystem>())
    if (c->NetID.Get() == netId) return c;
  return nullptr;
}

// The feed is a plain object on each device, not a networked one, so each device needs its own.
// The badge template is looked up in that device's own runtime.
GUIKillBadgeManager* AddKillFeed(eng::Runtime& rt) {
  eng::Runtime::Scope scope(rt);
  auto* feed = rt.CreateObject("Kill Feed")->AddComponent<GUIKillBadgeManager>();
  feed->killBadge = rt.templates().Find("network/KillBadge");
  return feed;
}

std::vector<std::string> FeedLines(const GUIKillBadgeManager& feed) {
  std::vector<std::string> lines;
  // Entries whose badge is gone or has no text are skipped, so the result holds only lines that
  // can be read, in list order.
  for (const auto& badge : feed.badgeList)
    if (badge && badge->KillText) lines.push_back(badge->KillText->text);
  return lines;
}

TEST(PlayerList, EveryDeviceSeesWhoJoinedAndTheKillsAndDeathsTheHostCounts) {
  // The badge template uses interface components, so their types are registered before any device
  // is set up.
  eng::ui::RegisterUiTypes();
  auto match = MakeMatch({.clients = 2});
  std::vector<GUIKillBadgeManager*> feeds;
  // The feeds are in place before the match starts, so no kill line can come before there is a
  // feed to show it.
  for (int i = 0; i < 3; ++i) feeds.push_back(AddKillFeed(match->device(i)));
  ASSERT_TRUE(match->StartAll());
  ASSERT_TRUE(match->StepUntil([&] {
    if (!LocalCharacter(match->client(1)) || !LocalCharacter(match->client(2))) return false;
    // The list reaches the devices on its own and later than the characters, so each of the three
    // must hold all three players first.
    for (int i = 0; i < 3; ++i)
      if (!ListOn(match->device(i)) || ListOn(match->device(i))->PlayerList.size() != 3) return false;
    return true;
  }));
  // These numbers are the ids in the player list. They are plain values, so they can be used on
  // any device.
  const int victim = LocalCharacter(match->client(1))->NetID.Get();
  const int killer = LocalCharacter(match->client(2))->NetID.Get();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    PlayersManager* list = ListOn(match->device(i));
    EXPECT_EQ(list->GetPlayerData(victim).Name, "player1");
    EXPECT_EQ(list->GetPlayerData(killer).Team, "red");
    EXPECT_EQ(list->TeamsList.front(), "red");
  }

  // A player killed by another: one death, one kill, one feed line on every device.
  {
    eng::Runtime::Scope scope(match->host());
    // 255 is more than a full body's health, so this one hit kills. The third argument names the
    // killer.
    HostCopy(*match, victim)->ApplyDamage(255, {0, 0, 1}, killer, 0);
  }
  // The host counts the death, so seeing it on a client shows that the list was sent out again.
  ASSERT_TRUE(match->StepUntil([&] { return ListOn(match->client(1))->GetPlayerData(victim).Dead == 1; }));
  match->StepFrames(5);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ListOn(match->device(i))->GetPlayerData(killer).Score, 1);
    // Being killed must not add to the victim's score.
    EXPECT_EQ(ListOn(match->device(i))->GetPlayerData(victim).Score, 0);
    EXPECT_EQ(FeedLines(*feeds[static_cast<size_t>(i)]),
              std::vector<std::string>{"player2 <color='#FF9900'>Kill</color> player1"});
  }

  // A zombie's kill counts the death but makes no feed line.
  {
    eng::Runtime::Scope scope(match->host());
    CharacterSystem* body = HostCopy(*match, killer);
    // A killer of -1 is no player, so there is nobody to credit with the kill.
    body->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  ASSERT_TRUE(match->StepUntil([&] { return ListOn(match->client(1))->GetPlayerData(killer).Dead == 1; }));
  match->StepFrames(5);
  // Still only the line from the first kill.
  EXPECT_EQ(FeedLines(*feeds[1]).size(), 1u);

  // A client's score changes nothing; a name nobody has reads N/A in the feed.
  {
    eng::Runtime::Scope scope(match->client(1));
    // Called on a client, where a score must not be counted; the host's list is checked
    // afterwards.
    FindScoreManager(match->client(1))->AddScore(5, victim);
    // No player has the number 99, so the name has to fall back. The line is looked for in the
    // feed of the client that made the call.
    FindScoreManager(match->client(1))->AddKillText(99, victim, "Sniper");
  }
  match->StepFrames(5);
  EXPECT_EQ(ListOn(match->host())->GetPlayerData(victim).Score, 0);
  EXPECT_EQ(FeedLines(*feeds[1]).back(), "N/A <color='#FF9900'>Sniper</color> player1");

  // Seen again under the same number: the entry stays, its kills go back to 0.
  {
    eng::Runtime::Scope scope(match->host());
    // The same number again with a new team. The two zeros are its kills and deaths, so the kill
    // counted earlier is replaced and not added to.
    ListOn(match->host())->UpdatePlayerInfo(killer, 0, 0, "player2", "blue", "", true);
  }
  ASSERT_TRUE(match->StepUntil([&] { return ListOn(match->client(1))->GetPlayerData(killer).Team == "blue"; }));
  EXPECT_EQ(ListOn(match->client(1))->GetPlayerData(killer).Score, 0);
  // An update of a known number must not add a second entry.
  EXPECT_EQ(ListOn(match->client(1))->PlayerList.size(), 3u);
  // "red" stays in front and "blue" is added behind it. The empty last entry comes from the
  // closing "," of the text the client read.
  EXPECT_EQ(ListOn(match->client(1))->TeamsList, (std::vector<std::string>{"red", "blue", ""}));
}

// ---- the kill feed ----------------------------------------------------------------------------------

TEST(KillFeed, LinesGoLifeTimeSecondsAfterEachCameOldestFirstAndTheRestMoveUp) {
  eng::ui::RegisterUiTypes();
  // One device is enough, and the match is never started: the feed works without a network.
  auto match = MakeMatch({.clients = 0});
  eng::Runtime& rt = match->host();
  GUIKillBadgeManager* feed = AddKillFeed(rt);
  eng::Runtime::Scope scope(rt);
  // Read from the template, so the expected positions follow its size.
  const float height = feed->killBadge.Get()->GetComponent<eng::ui::RectTransform>()->Height();
  auto run = [&](float seconds) {
    // The half rounds to the nearest whole frame. 0.1 s is 5 frames, and a quotient slightly below
    // 5 would otherwise be cut to 4.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) rt.Step(0.02f);
  };
  // testText pushes the fixed line from Sun to Palm, the first of the three expected below.
  feed->testText();
  run(1.0f);
  // The lines come about 1 s apart, so their lifetimes end about 1 s apart too.
  feed->PushText("second");
  run(1.0f);
  feed->PushText("third");
  run(0.1f);
  ASSERT_EQ(FeedLines(*feed), (std::vector<std::string>{"Sun <color='#FF9900'>Sniper</color> Palm", "second", "third"}));
  auto y = [&](size_t i) { return feed->badgeList[i]->gameObject().GetComponent<eng::ui::RectTransform>()->anchoredPosition.y; };
  // A line's centre is half a height below its top, so line i sits at -(i + 0.5) heights: the
  // third line is at -2.5.
  EXPECT_FLOAT_EQ(y(2), -(height * 2 + height / 2));
  run(2.95f);  // 5.05 s after the first
  // The first line is now 5.05 s old and gone; the second is 4.05 s old and stays.
  EXPECT_EQ(FeedLines(*feed), (std::vector<std::string>{"second", "third"}));
  // Moving up is checked a little after the removal, once the feed has had frames to place the
  // remaining lines again.
  run(0.1f);
  EXPECT_FLOAT_EQ(y(0), -height / 2) << "the next line moved up into the first place";
  // Now 6.05 s after the first line, which makes the second 5.05 s old. One more second does the
  // same for the third.
  run(0.9f);
  EXPECT_EQ(FeedLines(*feed), (std::vector<std::string>{"third"}));
  run(1.0f);
  EXPECT_TRUE(feed->badgeList.empty());
}

// ---- the scoreboard ---------------------------------------------------------------------------------

TEST(Scoreboard, ThePlayersOfTheEmptyTeamComeFirstWithoutAHeaderThenEachTeamUnderItsHeader) {
  eng::ui::RegisterUiTypes();
  auto match = MakeMatch({.clients = 0});
  eng::Runtime& rt = match->host();
  // The player list sits on the shared object, which exists only once a host is running.
  ASSERT_TRUE(match->StartHost());
  match->StepFrames(3);
  eng::Runtime::Scope scope(rt);
  PlayersManager* list = ListOn(rt);
  ASSERT_NE(list, nullptr);
  // Starting the host may have put its own player and team in the list. Clearing it leaves only
  // the four entries below.
  list->ClearPlayers();
  // The teams are mixed on purpose: joining order is Ann, Bo, Cy, Di, so a board that did not
  // group by team would show a different order.
  list->UpdatePlayerInfo(4, 0, 0, "Ann", "", "", true);
  list->UpdatePlayerInfo(7, 0, 2, "Bo", "A", "", true);
  list->UpdatePlayerInfo(9, 0, 0, "Cy", "", "", true);
  list->UpdatePlayerInfo(11, 0, 0, "Di", "A", "", true);
  // Bo joined with 2 deaths and no kills; this gives him 3 kills, so his row must read "Bo 3 2".
  list->AddScore(7, 3, 0);
  // Teams are listed in the order they first appear: the empty one with Ann, then A with Bo.
  ASSERT_EQ(list->TeamsList, (std::vector<std::string>{"", "A"}));

  eng::GameObject* board = rt.CreateObject("Scoreboard");
  // The board is hidden while it is put together, because the loader draws when shown and needs
  // its container and both templates by then.
  board->SetActive(false);
  eng::GameObject* rows = rt.CreateObject("Rows");
  rows->transform().SetParent(&board->transform());
  auto* container = rows->AddComponent<eng::ui::RectTransform>();
  auto* loader = board->AddComponent<GUIScoreBarLoader>();
  loader->Canvas = container;
  loader->GUIScorePrefab = rt.templates().Find("network/ScoreRow");
  loader->GUITeamPrefab = rt.templates().Find("network/TeamRow");
  const float rowHeight = loader->GUIScorePrefab.Get()->GetComponent<eng::ui::RectTransform>()->Height();
  const float headerHeight = loader->GUITeamPrefab.Get()->GetComponent<eng::ui::RectTransform>()->Height();
  ASSERT_NE(rowHeight, headerHeight) << "the board's mixed spacing shows only with two heights";
  board->SetActive(true);  // drawn when shown
  rt.Step(0.02f);
  rt.Step(0.02f);

  std::vector<std::string> shown;
  std::vector<float> ys;
  for (eng::Transform* row : container->transform().children()) {
    std::string line;
    // A child is either a player row or a team header. Headers go in brackets, so the one list
    // shows both the kind and the order of the rows.
    if (auto* bar = row->gameObject().GetComponent<GUIScoreBar>()) {
      line = bar->Name->text + " " + bar->Kills->text + " " + bar->Deads->text;
    } else if (auto* team = row->gameObject().GetComponent<GUITeamBar>()) {
      line = "[" + team->TeamName->text + "]";
    }
    shown.push_back(line);
    ys.push_back(row->gameObject().GetComponent<eng::ui::RectTransform>()->anchoredPosition.y);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Ann 0 0", "Cy 0 0", "[A]", "Bo 3 2", "Di 0 0"}));
  // Headers are spaced by their own height, player rows by theirs, both counting every row above.
  EXPECT_EQ(ys, (std::vector<float>{0.0f, -rowHeight, -headerHeight * 2, -rowHeight * 3, -rowHeight * 4}));
  // The container is sized as five rows of player height, the header counted as one of them.
  EXPECT_FLOAT_EQ(container->Height(), rowHeight * 5);
}

// ---- team death-match -------------------------------------------------------------------------------

TEST(DeathMatch, EachPlayerPicksATeamThroughItsOwnConnectorAndComesBackAtThatTeamsPoint) {
  auto match = MakeMatch({.clients = 2});
  // Kept in device order, so modes[1] belongs to client 1.
  std::vector<DeathMatchMod*> modes;
  for (int i = 0; i < 3; ++i) {
    eng::Runtime::Scope scope(match->device(i));
    // Added before the network starts, because the mode has to change the player manager's
    // settings before a player joins.
    modes.push_back(match->device(i).CreateObject("Death Match")->AddComponent<DeathMatchMod>());
  }
  for (int i = 0; i < 3; ++i) {
    PlayerManager* players = match->device(i).FindObjectOfType<PlayerManager>();
    // Merely having the mode on a device turns the three settings off: no saving, no question
    // about respawning and no automatic respawn.
    EXPECT_FALSE(players->SavePlayer || players->AskForRespawn || players->AutoRespawn);
  }
  ASSERT_TRUE(match->StartHost());
  ASSERT_TRUE(match->StartClient(1));
  ASSERT_TRUE(match->StartClient(2));
  match->StepFrames(150);  // well past the connectors' own spawn delay
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(LocalCharacter(match->client(i)), nullptr) << "no character before a team is chosen";
    EXPECT_TRUE(modes[static_cast<size_t>(i)]->ChoiceOpen());
  }
  ASSERT_GE(match->client(1).FindObjectsOfType<PlayerConnector>().size(), 2u)
      << "another player's connector is on this device too";
  {
    eng::Runtime::Scope scope(match->client(2));
    // The choice is an index from 0: choice 0 means team 1 at point 0, choice 1 means team 2 at
    // point 1. Client 2 chooses first, so a request through the wrong connector would give the
    // teams to the wrong players.
    EXPECT_TRUE(modes[2]->ChooseTeam(0));
  }
  {
    eng::Runtime::Scope scope(match->client(1));
    EXPECT_TRUE(modes[1]->ChooseTeam(1));
  }
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) && LocalCharacter(match->client(2)); }));
  CharacterSystem* mine = LocalCharacter(match->client(1));
  EXPECT_EQ(mine->Team.Get(), 2);
  EXPECT_NEAR(mine->transform().position().x, 10.0f, 0.5f) << "team 2 at the point numbered 1";
  EXPECT_EQ(LocalCharacter(match->client(2))->Team.Get(), 1);
  EXPECT_NEAR(LocalCharacter(match->client(2))->transform().position().x, -10.0f, 0.5f);
  EXPECT_EQ(match->host().log().Count("not sent"), 0);
  // Both requests came through the connector of the player who made them, so the host had nothing
  // to refuse.
  EXPECT_EQ(match->net(0).counters().refusedRequests, 0u);

  // Killed: no death screen, no automatic respawn; after the delay the buttons, then team 1 at point 0.
  match->StepFrames(20);
  {
    eng::Runtime::Scope scope(match->host());
    // The hit is made on the host's copy of the body, and the killer is the other client's
    // character.
    HostCopy(*match, mine->NetID.Get())->ApplyDamage(255, {0, 0, 1}, LocalCharacter(match->client(2))->NetID.Get(), 1);
  }
  // The same body dies and comes back later, so this pointer stays in use through the rest of the
  // test.
  ASSERT_TRUE(match->StepUntil([&] { return !mine->IsAlive; }));
  EXPECT_FALSE(modes[1]->ChoiceOpen()) << "not before the respawn delay";
  match->StepFrames(200);
  // Two things are checked after the wait: the body is still dead, and the choice is open again.
  EXPECT_FALSE(mine->IsAlive) << "nothing brings it back by itself";
  ASSERT_TRUE(modes[1]->ChoiceOpen());
  {
    eng::Runtime::Scope scope(match->client(1));
    EXPECT_TRUE(modes[1]->ChooseTeam(0));
  }
  ASSERT_TRUE(match->StepUntil([&] { return mine->IsAlive; }));
  match->StepFrames(5);
  // The new team has to be the same on the owner's copy and on the host's.
  EXPECT_EQ(mine->Team.Get(), 1);
  EXPECT_EQ(HostCopy(*match, mine->NetID.Get())->Team.Get(), 1);
  EXPECT_NEAR(mine->transform().position().x, -10.0f, 0.5f) << "team 1 at the point numbered 0";
  EXPECT_EQ(match->net(0).counters().refusedRequests, 0u);

  // Outside a death-match a body may not change its team on the way back.
  for (int i = 0; i < 3; ++i) match->device(i).DestroyImmediate(&modes[static_cast<size_t>(i)]->gameObject());
  {
    // The mode has just been removed from all three devices. The body is killed once more, now
    // without a killer, to try a respawn under the normal rules.
    eng::Runtime::Scope scope(match->host());
    HostCopy(*match, mine->NetID.Get())->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  ASSERT_TRUE(match->StepUntil([&] { return !mine->IsAlive; }));
  // Waits past the respawn delay, so that the request below is not simply too early.
  match->StepFrames(200);
  {
    eng::Runtime::Scope scope(match->client(1));
    // The body is in team 1 and asks to come back in team 2 at point 1.
    mine->ReSpawn(2, 1);
  }
  match->StepFrames(20);
  EXPECT_FALSE(mine->IsAlive);
  // The count was 0 until now, so this one refusal is the respawn with the changed team.
  EXPECT_EQ(match->net(0).counters().refusedRequests, 1u);
}

}  // namespace
}  // namespace game
