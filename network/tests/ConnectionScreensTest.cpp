// The connection settings fields and the connecting screen.
#include <gtest/gtest.h>

#include "network/ConnectingEvent.h"
#include "network/ConnectionInfo.h"
#include "network/tests/MenuScreens.h"

namespace game {
namespace {

using nlohmann::json;
using testing::Element;
using testing::FieldTo;
using testing::MenuDevice;

// Builds a screen with one ConnectionInfo and five input fields. The component finds its fields by
// path, so each path has to be "UI/Settings/" plus the name of a child made below; rename one and
// the other must follow.
json SettingsScreen() {
  // The element that carries the ConnectionInfo, so each field names a setter on that same
  // component.
  const char* target = "UI/Settings";
  return json::array({Element("Settings", 0, 0, 400, 300,
                              json::array({{{"type", "ConnectionInfo"},
                                            {"PortText", "UI/Settings/Port"},
                                            {"PaasswordText", "UI/Settings/Password"},
                                            {"ServerIPText", "UI/Settings/Address"},
                                            {"ServerNameText", "UI/Settings/Name"},
                                            {"ServerNameFillterText", "UI/Settings/Filter"}}}),
                              json::array({FieldTo("Port", 0, target, "SetPort"),
                                           FieldTo("Password", 40, target, "SetPassword"),
                                           FieldTo("Address", 80, target, "SetServerIP"),
                                           FieldTo("Name", 120, target, "SetServerName"),
                                           FieldTo("Filter", 160, target, "SetServerNameFillter")}))});
}

// Neither the element nor its InputField is checked for null, so the path must lead to an existing
// field.
std::string FieldText(MenuDevice& d, const std::string& path) {
  return d.Find(path)->GetComponent<eng::ui::InputField>()->text();
}

// Follows the settings both ways: manager to fields when the screen opens, fields to manager on
// typing, then manager to fields again on reopening.
TEST(ConnectionInfo, ShowsTheManagersSettingsAndWritesEditsBack) {
  MenuDevice d(SettingsScreen());
  EXPECT_EQ(FieldText(d, "UI/Settings/Port"), "7777");
  EXPECT_EQ(FieldText(d, "UI/Settings/Address"), "localhost");
  EXPECT_EQ(FieldText(d, "UI/Settings/Name"), "default");
  EXPECT_EQ(FieldText(d, "UI/Settings/Filter"), "");
  EXPECT_EQ(FieldText(d, "UI/Settings/Password"), "");

  d.Type("UI/Settings/Address", "192.168.0.20");
  d.Type("UI/Settings/Name", "Night Raid");
  d.Type("UI/Settings/Filter", "Night");
  d.Type("UI/Settings/Password", "abc");
  d.Type("UI/Settings/Port", "7800");
  EXPECT_EQ(d.net->networkAddress, "192.168.0.20");
  EXPECT_EQ(d.net->matchName, "Night Raid");
  EXPECT_EQ(d.net->HostNameFillter, "Night");
  EXPECT_EQ(d.net->HostPassword, "abc");
  EXPECT_EQ(d.net->networkPort, 7800);

  // Opening the screen again shows what the manager now holds.
  d.net->networkPort = 7001;
  // Until the screen is switched off and on, the port field still holds the typed 7800. Turning it
  // active again has to read the manager anew, giving 7001, while the name typed earlier must
  // survive.
  eng::GameObject& screen = d.Find("UI/Settings")->GetComponent<ConnectionInfo>()->gameObject();
  screen.SetActive(false);
  screen.SetActive(true);
  EXPECT_EQ(FieldText(d, "UI/Settings/Port"), "7001");
  EXPECT_EQ(FieldText(d, "UI/Settings/Name"), "Night Raid");
}

TEST(ConnectionInfo, ThePortChangesOnlyForAWholePortNumber) {
  struct Case {
    const char* text;
    int port;  // the port afterwards; it starts at 7777
  };
  // Spaces around the number and a leading plus are accepted. 65535 is the highest port taken and
  // 65536 is one too many; zero, negatives, fractions, trailing letters and a number too big for
  // 64 bits leave 7777 in place.
  const Case cases[] = {
      {"9100", 9100}, {" 8080 ", 8080}, {"+42", 42},   {"65535", 65535}, {"abc", 7777}, {"12ab", 7777},
      {"", 7777},     {"-5", 7777},     {"0", 7777},   {"65536", 7777},  {"99999999999999999999", 7777},
      {"7.5", 7777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new device for each case, so a refused text is compared with the starting 7777 and not
    // with the port of the case before.
    MenuDevice d(SettingsScreen());
    d.Type("UI/Settings/Port", c.text);
    EXPECT_EQ(d.net->networkPort, c.port);
    EXPECT_EQ(FieldText(d, "UI/Settings/Port"), c.text) << "the field keeps what was typed";
  }
}

// The timeout goes into the component's data unchecked, which lets a test hand it a negative one.
json ConnectingScreen(float timeout) {
  return json::array({Element("Connecting", 0, 0, 400, 300,
                              json::array({{{"type", "ConnectingEvent"}, {"TextInfo", "UI/Connecting/Info"},
                                            {"Preloading", "UI/Connecting/Busy"}, {"Timeout", timeout}}}),
                              json::array({Element("Info", 0, 0, 400, 40, json::array({{{"type", "Text"}}})),
                                           Element("Busy", 0, 50, 40, 40, json::array({{{"type", "Image"}}}))}))});
}

TEST(ConnectingEvent, SaysItTimedOutAfterItsTimeoutAndHidesTheBusyIndicator) {
  MenuDevice d(ConnectingScreen(3.0f));
  auto* screen = d.Find("UI/Connecting")->GetComponent<ConnectingEvent>();
  eng::GameObject* busy = d.Find("UI/Connecting/Busy");
  auto text = [&] { return screen->TextInfo->text; };
  // The second pass starts from what the switch off and on at the end of the first left behind, so
  // its opening checks prove that text, indicator and timer were all reset.
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    EXPECT_EQ(text(), "Connecting to server");
    EXPECT_TRUE(busy->activeSelf());
    EXPECT_FALSE(screen->conneted);
    // At about 60 steps a second, 170 steps stay just short of the 3 s timeout; the 15 more below
    // make 185, about 3.08 s, just past it.
    d.Step(170);  // 2.8 s
    EXPECT_EQ(text(), "Connecting to server");
    d.Step(15);
    EXPECT_EQ(text(), "Connecting Time out");
    EXPECT_FALSE(busy->activeSelf());
    // Shown again: a fresh wait.
    screen->gameObject().SetActive(false);
    screen->gameObject().SetActive(true);
  }
}

// A negative timeout is reported as a warning and replaced, so the screen still has a usable wait.
TEST(ConnectingEvent, ABrokenTimeoutFallsBackToTheDefault) {
  MenuDevice d(ConnectingScreen(-1.0f));
  EXPECT_TRUE(d.rt->log().Contains("Timeout must be a number of seconds", eng::LogLevel::Warning));
  EXPECT_FLOAT_EQ(d.Find("UI/Connecting")->GetComponent<ConnectingEvent>()->Timeout, ConnectingEvent::kDefaultTimeout);
}

}  // namespace
}  // namespace game
