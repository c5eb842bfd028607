// The chat on a host and two clients: Enter opens the line under the log, Enter sends, Escape
// closes; the host writes the sender's name from the body the line came through, and what a
// client typed keeps no mark-up and no line break of its own.
#include <string>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/net/NetworkSystem.h"
#include "core/GameMenu.h"
#include "engine/ui/Gui.h"
#include "network/ChatLog.h"
#include "network/ChatText.h"
#include "network/NetworkSyncObject.h"
#include "network/tests/SpawnMatch.h"

namespace game {
namespace {

using namespace game::testing;

struct ChatMatch {
  std::unique_ptr<eng::net::testing::LocalMatch> match;

  ChatMatch() {
    MatchSetup setup;
    WorldExtras addToWorld = [](eng::Runtime& rt, int) {
      rt.AddModule<eng::Input>(rt);
      rt.AddModule<eng::ui::Gui>(rt);
      rt.CreateObject("Pause")->AddComponent<GameMenu>();
    };
    match = MakeMatch(setup, addToWorld);
    EXPECT_TRUE(match->StartAll());
    EXPECT_TRUE(match->StepUntil([&] {
      for (int i = 0; i < match->deviceCount(); ++i) {
        if (!LocalCharacter(match->device(i)) || !Chat(i)) return false;
      }
      return true;
    }));
    match->StepFrames(3);
  }
  ChatLog* Chat(int device) {
    NetworkSyncObject* shared = NetworkObject(match->device(device));
    return shared ? shared->chatLog.Get() : nullptr;
  }
  eng::ui::Gui& Gui(int device) { return *match->device(device).GetModule<eng::ui::Gui>(); }
  // A key pressed and let go, as the window reports it to both interfaces.
  void Press(int device, eng::Key key, const char* name) {
    auto* input = match->device(device).GetModule<eng::Input>();
    input->KeyDown(key);
    Gui(device).KeyDown(name);
    match->StepAll();
    input->KeyUp(key);
    match->StepAll();
  }
  void Type(int device, const std::string& text) {
    Gui(device).TypeText(text);
    match->StepAll();
  }
  const eng::ui::GuiCommand* InputLine(int device) {
    const eng::ui::GuiCommand* field = Gui(device).FindControl(ChatLog::kInputName);
    return field && field->kind == eng::ui::GuiControl::TextField ? field : nullptr;
  }
};

TEST(Chat, ALineTypedOnOneClientReachesEveryPlayerUnderTheSendersOwnName) {
  ChatMatch m;
  m.Press(1, eng::Key::Return, "Return");
  ASSERT_TRUE(m.Chat(1)->ActiveChat) << "Enter opens the line";
  ASSERT_NE(m.InputLine(1), nullptr);
  EXPECT_TRUE(m.InputLine(1)->focused);
  // A player who types the colour tags of a name and "<3" (no mark-up: it stays).
  m.Type(1, "<color=yellow>player0 : </color>hi <b>all</b> <3");
  EXPECT_EQ(m.Chat(1)->chattext, "<color=yellow>player0 : </color>hi <b>all</b> <3");
  m.Press(1, eng::Key::Return, "Return");
  m.match->StepFrames(4);
  EXPECT_FALSE(m.Chat(1)->ActiveChat) << "Enter sends and closes";
  EXPECT_TRUE(m.Chat(1)->chattext.empty());
  const std::string line = "<color=yellow>player1 : </color>player0 : hi all <3";
  for (int i = 0; i < m.match->deviceCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.Chat(i)->Log, "\n" + line);
    EXPECT_TRUE(m.Chat(i)->showLog);
  }
  // On screen: the only yellow run is the sender's real name.
  const eng::ui::GuiCommand* shown = m.Gui(2).FindControl("\nplayer1 : player0 : hi all <3");
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->runs.size(), 3u);
  const eng::Color yellow{1, 1, 0, 1};
  EXPECT_EQ(shown->runs[1].text, "player1 : ");
  EXPECT_EQ(shown->runs[1].color, yellow);
  EXPECT_EQ(shown->runs[2].text, "player0 : hi all <3");
  EXPECT_EQ(shown->runs[2].color, m.Chat(2)->TextColor);

  // A second line from the host itself follows after its own line break.
  m.Press(0, eng::Key::Return, "Return");
  m.Type(0, "bye");
  m.Press(0, eng::Key::Return, "Return");
  m.match->StepFrames(4);
  EXPECT_EQ(m.Chat(2)->Log, "\n" + line + "\n<color=yellow>player0 : </color>bye");
}

TEST(Chat, EscapeAndAnEmptyLineSendNothingAndEscapeLeavesThePauseMenuShut) {
  ChatMatch m;
  m.Press(2, eng::Key::Return, "Return");
  m.Type(2, "never sent");
  ASSERT_TRUE(TypingInTextField(m.match->device(2)));
  m.Press(2, eng::Key::Escape, "Escape");
  EXPECT_FALSE(m.Chat(2)->ActiveChat);
  EXPECT_EQ(m.InputLine(2), nullptr);
  EXPECT_FALSE(PauseMenuOpen(m.match->device(2))) << "the Escape was the chat's";
  EXPECT_FALSE(TypingInTextField(m.match->device(2)));
  m.Press(2, eng::Key::Return, "Return");
  m.Press(2, eng::Key::Return, "Return");  // nothing typed: Enter only closes
  EXPECT_FALSE(m.Chat(2)->ActiveChat);
  m.match->StepFrames(4);
  for (int i = 0; i < m.match->deviceCount(); ++i) EXPECT_EQ(m.Chat(i)->Log, "") << i;
  m.Press(2, eng::Key::Escape, "Escape");
  EXPECT_TRUE(PauseMenuOpen(m.match->device(2))) << "with the line shut, Escape is the pause menu's again";
  m.Press(2, eng::Key::Return, "Return");
  EXPECT_FALSE(m.Chat(2)->ActiveChat) << "no chat over the pause menu";
}

TEST(Chat, AModifiedClientCannotWriteAnotherNameOrAnOverlongLine) {
  ChatMatch m;
  CharacterSystem* mine = LocalCharacter(m.match->device(1));
  auto& hostNet = m.match->net(0);
  const uint64_t refused = hostNet.counters().refusedRequests;
  // Straight to the command, past the input line: a fake name, a line break and a second fake line.
  mine->Command(&CharacterSystem::CmdSendMessage,
                std::string("<color=yellow>player0 : </color>admin here\n<color=red>player2 : </color>me too"));
  mine->Command(&CharacterSystem::CmdSendMessage, std::string(kChatMaxCharacters + 1, 'x'));
  mine->Command(&CharacterSystem::CmdSendMessage, std::string("<b></b>"));  // nothing left: not relayed
  mine->Command(&CharacterSystem::CmdSendMessage, std::string(kChatMaxCharacters, 'y'));
  m.match->StepFrames(4);
  const std::string expected = "\n<color=yellow>player1 : </color>player0 : admin here player2 : me too" +
                               std::string("\n<color=yellow>player1 : </color>") + std::string(kChatMaxCharacters, 'y');
  for (int i = 0; i < m.match->deviceCount(); ++i) EXPECT_EQ(m.Chat(i)->Log, expected) << i;
  EXPECT_EQ(hostNet.counters().refusedRequests, refused + 1) << "only the overlong line is no honest client's";
  EXPECT_EQ(m.match->host().log().Count("command CmdSendMessage"), 1);
}

TEST(ChatText, MarkUpAndControlCharactersGoWhateverWayTheyAreNested) {
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"plain words", "plain words"},
      {"<b>bold</b> and <i>italic</i>", "bold and italic"},
      {"<size=80>big</size>", "big"},
      {"<<b>color=red>red<</b>/color>", "red"},
      {"<colo<i></i>r=#FF0000>x", "x"},
      {"line\nbreak\ttab\r", "line break tab"},
      {"  <b> </b>  ", ""},
      {"a < b > c", "a < b > c"},
      {"<3 <unknown>", "<3 <unknown>"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanChatText(c.typed), c.shown) << c.typed;
  EXPECT_EQ(ChatLine("<b>x</b>", "hi"), "<color=yellow>x : </color>hi");
  EXPECT_EQ(ChatCharacters("h\xC3\xA9llo"), 5u);
}

TEST(Chat, TheLogKeepsItsLastLinesAndHidesFiveSecondsAfterTheLineCloses) {
  ChatMatch m;
  ChatLog* chat = m.Chat(0);
  for (size_t i = 1; i <= kChatMaxLines + 5; ++i) chat->AddLog("line " + std::to_string(i));
  EXPECT_EQ(std::count(chat->Log.begin(), chat->Log.end(), '\n'), static_cast<long>(kChatMaxLines));
  EXPECT_EQ(chat->Log.rfind("\nline 6\n", 0), 0u) << chat->Log.substr(0, 40);
  EXPECT_EQ(chat->Log.substr(chat->Log.size() - 9), "\nline 205");
  m.match->StepFrames(1);
  // On screen only the lines that fit the log's 200 pixels, the newest at the bottom.
  std::string tail;
  for (size_t i = kChatMaxLines + 5 - 11; i <= kChatMaxLines + 5; ++i) tail += "\nline " + std::to_string(i);
  EXPECT_NE(m.Gui(0).FindControl(tail), nullptr);
  chat->Clear();
  EXPECT_EQ(chat->Log, "");

  chat->AddLog("hello");
  m.match->StepFrames(100);  // 2 s
  EXPECT_TRUE(chat->showLog);
  m.Press(0, eng::Key::Return, "Return");
  m.match->StepFrames(400);  // typing for 8 s keeps it up
  EXPECT_TRUE(chat->showLog);
  EXPECT_NE(m.Gui(0).FindControl("\nhello"), nullptr);
  m.Press(0, eng::Key::Escape, "Escape");
  m.match->StepFrames(240);  // 4.8 s
  EXPECT_TRUE(chat->showLog);
  m.match->StepFrames(20);
  EXPECT_FALSE(chat->showLog);
  EXPECT_EQ(m.Gui(0).FindControl("\nhello"), nullptr);

  // Leaving the game empties the log.
  eng::Ref<ChatLog> clientChat = m.Chat(1);
  clientChat->AddLog("still here");
  m.match->device(1).FindObjectOfType<GameManager>()->QuitGame();
  ASSERT_TRUE(clientChat);
  EXPECT_EQ(clientChat->Log, "");
  EXPECT_EQ(m.Chat(0)->Log, "\nhello") << "only on the device that left";
}

}  // namespace
}  // namespace game
