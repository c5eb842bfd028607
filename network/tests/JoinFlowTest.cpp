// Joining from the match list: private matches through the password window, the failure pop-up, and
// what the match-list answer writes to the log.
#include <gtest/gtest.h>

#include "network/tests/MenuScreens.h"

namespace game {
namespace {

using testing::MenuDevice;
using testing::PopupScreens;

// Drives the menu's join path on a single device with a fake match maker. A test chooses a match
// with GameSelected and calls JoinGame; a private match first opens the password window, while a
// public one goes straight to the match maker. Requests are only recorded, and the test calls
// their answer itself, so it can check the state before and after a reply. The results are read
// from the windows, the log and the network state. The two matches differ in the private flag that
// picks the path.
const MatchSummary kPrivate{"Alpha", 2, 4, true, 7};
const MatchSummary kPublic{"Beta", 1, 8, false, 9};

TEST(PopupWindows, BothStartHiddenAndAnActionThatAsksAgainKeepsTheNewQuestion) {
  MenuDevice d(PopupScreens());
  EXPECT_FALSE(d.Shown("UI/Info"));
  EXPECT_FALSE(d.Shown("UI/Password"));

  std::vector<std::string> ran;
  Popup* popup = d.popup();
  // The first action opens a second question while Option1 is still running. Option1 must
  // therefore let go of its own actions before calling one; clearing them afterwards would wipe
  // the new question.
  popup->Asking("First?", [&] {
    ran.push_back("first ok");
    d.popup()->Asking("Second?", [&] { ran.push_back("second ok"); }, nullptr);
  }, [&] { ran.push_back("first close"); });
  d.Step();
  EXPECT_EQ(d.Find("UI/Info/Text")->GetComponent<eng::ui::Text>()->text, "First?");
  popup->Option1();
  EXPECT_EQ(ran, (std::vector<std::string>{"first ok"}));
  EXPECT_TRUE(popup->callBack1Tmp) << "the question asked from inside the action is still open";
  d.Press("UI/Info/Ok");
  EXPECT_EQ(ran, (std::vector<std::string>{"first ok", "second ok"}));
  EXPECT_FALSE(d.Shown("UI/Info"));
  popup->Option2();  // both actions were forgotten: nothing runs
  EXPECT_EQ(ran.size(), 2u);
}

TEST(PrivateMatch, CancellingThePasswordReturnsToJoiningByAddress) {
  MenuDevice d(PopupScreens());
  d.net->GameSelected(kPrivate);
  EXPECT_TRUE(d.rt->log().Contains("Select Game"));
  EXPECT_TRUE(d.rt->log().Contains("Is private "));
  d.net->JoinGame();
  EXPECT_TRUE(d.rt->log().Contains("Need password"));
  EXPECT_TRUE(d.rt->log().Contains("Showpassword"));
  EXPECT_TRUE(d.rt->log().Contains("Connecting to matchMaker"));
  EXPECT_TRUE(d.Shown("UI/Password"));
  EXPECT_TRUE(d.matchMaker->joins.empty()) << "nothing is joined before the password is given";

  d.Step();
  d.Press("UI/Password/Close");
  EXPECT_FALSE(d.Shown("UI/Password"));
  // Closing the window also drops the selection. That is why the next JoinGame takes the address
  // path and neither asks for a password nor sends a join.
  EXPECT_FALSE(d.net->MatchSelected);

  d.net->JoinGame();
  EXPECT_TRUE(d.rt->log().Contains("Connecting to IP : localhost"));
  EXPECT_TRUE(d.matchMaker->joins.empty());
  EXPECT_FALSE(d.Shown("UI/Password"));
}

TEST(PrivateMatch, OkJoinsTheChosenMatchWithTheTypedPasswordAndNeverLogsIt) {
  MenuDevice d(PopupScreens());
  d.net->GameSelected(kPrivate);
  d.net->JoinGame();
  d.Step();
  d.Type("UI/Password/Field", "s3cret!");
  EXPECT_EQ(d.Find("UI/Password")->GetComponent<PopUpPassword>()->Password, "s3cret!");
  // The window keeps the match it was opened for, so the join must carry id 7 although 9 is now
  // selected.
  d.net->GameSelected(kPublic);  // a later choice does not change the match being answered
  d.Press("UI/Password/Ok");
  EXPECT_FALSE(d.Shown("UI/Password"));
  ASSERT_EQ(d.matchMaker->joins.size(), 1u);
  EXPECT_EQ(d.matchMaker->joins[0].networkId, kPrivate.networkId);
  EXPECT_EQ(d.matchMaker->joins[0].password, "s3cret!");

  // The service refuses a wrong password; the answer is handled as any failed join.
  d.matchMaker->joins[0].answer(false, "wrong password", MatchInfo{});
  d.Step();
  EXPECT_TRUE(d.Shown("UI/Info"));
  // Searches every line for the text without its last character, so a password logged in part up
  // to there is found as well.
  for (const eng::LogLine& line : d.rt->log().Lines()) EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;

  // Asking again starts from an empty password.
  d.net->GameSelected(kPrivate);
  d.net->JoinGame();
  d.Step();
  // The stored password and the visible field are separate values, and both must be emptied;
  // otherwise an old password could be sent with an empty field, or shown again.
  EXPECT_EQ(d.Find("UI/Password")->GetComponent<PopUpPassword>()->Password, "");
  EXPECT_EQ(d.Find("UI/Password/Field")->GetComponent<eng::ui::InputField>()->text(), "");
}

TEST(PrivateMatch, WithoutAPopupNothingHappensAfterTheLog) {
  // An empty scene list means there is no popup to ask through. JoinGame must stop there rather
  // than join without a password.
  MenuDevice d(nlohmann::json::array());
  d.net->GameSelected(kPrivate);
  d.net->JoinGame();
  EXPECT_TRUE(d.rt->log().Contains("Need password"));
  EXPECT_TRUE(d.matchMaker->joins.empty());
  EXPECT_FALSE(d.net->isNetworkActive());
}

TEST(JoinFailure, ThePopUpSaysSoAndOnlyItsCloseButtonDisconnects) {
  struct Case {
    const char* button;
    bool disconnects;
  };
  // Both buttons hide the window. Close also stops the running network and clears the selected
  // match, while Ok leaves both as they were, so the player can try again.
  for (const Case& c : {Case{"UI/Info/Ok", false}, Case{"UI/Info/Close", true}}) {
    SCOPED_TRACE(c.button);
    MenuDevice d(PopupScreens());
    eng::Runtime::Scope scope(*d.rt);
    d.net->HostGame("", false);  // something running that a disconnect stops
    ASSERT_TRUE(d.net->isNetworkActive());
    d.net->GameSelected(kPublic);
    d.net->JoinGame();
    ASSERT_EQ(d.matchMaker->joins.size(), 1u);
    EXPECT_EQ(d.matchMaker->joins[0].password, "");
    d.matchMaker->joins[0].answer(false, "no such match", MatchInfo{});
    EXPECT_TRUE(d.rt->log().Contains("Connecting success False no such match"));
    EXPECT_FALSE(d.rt->log().Contains("Connected!"));
    d.Step();
    ASSERT_TRUE(d.Shown("UI/Info"));
    EXPECT_EQ(d.Find("UI/Info/Text")->GetComponent<eng::ui::Text>()->text, "Connecting failed");

    d.Press(c.button);
    EXPECT_FALSE(d.Shown("UI/Info"));
    EXPECT_EQ(d.net->isNetworkActive(), !c.disconnects);
    EXPECT_EQ(d.net->MatchSelected.has_value(), !c.disconnects);
  }
}

TEST(MatchJoined, ASuccessConnectsToTheHostTheServiceNamed) {
  MenuDevice d(PopupScreens());
  eng::Runtime::Scope scope(*d.rt);
  d.net->GameSelected(kPublic);
  d.net->JoinGame();
  ASSERT_EQ(d.matchMaker->joins.size(), 1u);
  d.matchMaker->joins[0].answer(true, "", MatchInfo{9, 7790, 0, "10.1.2.3"});
  // The two spaces after True surround the service's message, which is empty here. In the failure
  // test the message text fills that place.
  EXPECT_TRUE(d.rt->log().Contains("Connecting success True  9 10.1.2.3:7790"));
  EXPECT_TRUE(d.rt->log().Contains("Connected!"));
  EXPECT_EQ(d.net->networkAddress, "10.1.2.3");
  EXPECT_EQ(d.net->networkPort, 7790);
  EXPECT_TRUE(d.net->isNetworkActive());
  EXPECT_FALSE(d.Shown("UI/Info"));
}

TEST(MatchListAnswer, WritesOneLinePerMatchOrSaysWhyThereAreNone) {
  struct Case {
    const char* name;
    bool success;
    // An empty list and no list are different answers: the first is a valid reply and is stored,
    // the second is logged as an error and leaves MatchListResponse unset.
    std::optional<std::vector<MatchSummary>> list;
    std::vector<std::string> lines;
    bool error;
  };
  const Case cases[] = {
      {"two matches", true, std::vector<MatchSummary>{kPrivate, kPublic},
       {"Server lists ", "Game Alpha 2/4 (Private)True", "Game Beta 1/8 (Private)False"}, false},
      {"empty list", true, std::vector<MatchSummary>{}, {"No matches in requested room!"}, false},
      {"failed request", false, std::nullopt, {"Couldn't connect to match maker"}, true},
      {"no list", true, std::nullopt, {"Couldn't connect to match maker"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDevice d(nlohmann::json::array());
    d.net->FindInternetMatch();
    EXPECT_FALSE(d.net->MatchListResponse) << "none while the request is outstanding";
    ASSERT_EQ(d.matchMaker->lists.size(), 1u);
    EXPECT_EQ(d.matchMaker->lists[0].page, 0);
    // Remembers where the log ends, so that only lines written by the answer are compared. The
    // comparison covers the full list, so an extra line fails too.
    size_t before = d.rt->log().Lines().size();
    d.matchMaker->lists[0].answer(c.success, "", c.list);
    EXPECT_EQ(d.LinesSince(before), c.lines);
    // Checks the level of the last line only, which is enough for the error cases because they
    // write a single line.
    EXPECT_EQ(d.rt->log().Lines().back().level == eng::LogLevel::Error, c.error);
    EXPECT_EQ(d.net->MatchListResponse.has_value(), c.list.has_value());
  }
}

}  // namespace
}  // namespace game
