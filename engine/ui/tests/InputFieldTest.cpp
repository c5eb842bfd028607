// Input fields: selecting by pointer, typing, the edit and end-edit notices bound in scene data,
// and the text shown through the field's text element and placeholder.
#include "engine/ui/tests/UiTestKit.h"

using namespace eng;
using namespace eng::ui;
using uitest::CanvasObject;
using uitest::Device;
using uitest::Element;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// The scene's target for the field's notices. Its handlers add lines to the device's journal, so a
// test can compare both the values passed and the order in which the notices ran.
class PasswordBox : public Behaviour {
 public:
  VK_COMPONENT(PasswordBox)
  void OnEdit(std::string value) { Say("edit " + value); }
  void OnDone(std::string value) { Say("done " + value); }
  // Gets the field itself through the binding's "arg" path, not the edited text, so the line shows
  // what text() returns while the end-edit notice runs. An empty reference writes "?" instead.
  void SetPassword(Ref<InputField> field) { Say("password " + (field ? field->text() : std::string("?"))); }
  // Scene data binds by these strings, so a name changed here must also change in FieldScene.
  static void Describe(auto& t) {
    t.Method("OnEdit", &PasswordBox::OnEdit);
    t.Method("OnDone", &PasswordBox::OnDone);
    t.Method("SetPassword", &PasswordBox::SetPassword);
  }

 private:
  void Say(const std::string& s) { runtime().State<uitest::Journal>().lines.push_back(s); }
};

// Shown has raycastTarget off but Hint does not, so a press at (50, 20) on the empty field lands
// on the hint and reaches Field above it. The two onEndEdit entries run in the order listed:
// OnDone, then SetPassword.
json FieldScene(int characterLimit = 0) {
  json field = Element("Field", 10, 10, 200, 30,
                       {uitest::ImageComponent(),
                        {{"type", "InputField"},
                         {"textComponent", "Canvas/Field/Shown"},
                         {"placeholder", "Canvas/Field/Hint"},
                         {"characterLimit", characterLimit},
                         {"onValueChanged", {{{"target", "Canvas/Box"}, {"method", "OnEdit"}}}},
                         {"onEndEdit",
                          {{{"target", "Canvas/Box"}, {"method", "OnDone"}},
                           {{"target", "Canvas/Box"}, {"method", "SetPassword"}, {"arg", "Canvas/Field"}}}}}},
                       {Element("Shown", 0, 0, 200, 30, {{{"type", "Text"}, {"raycastTarget", false}}}),
                        Element("Hint", 0, 0, 200, 30, {{{"type", "Text"}, {"text", "Password..."}}})});
  // Elsewhere is a bare picture covering 300 to 350 both ways, a spot to press outside the field.
  return {CanvasObject("Canvas", {{{"name", "Box"}, {"components", {{{"type", "PasswordBox"}}}}},
                                  field, Element("Elsewhere", 300, 300, 50, 50, {uitest::ImageComponent()})})};
}

class InputFields : public ::testing::Test {
 protected:
  void SetUp() override { RegisterType<PasswordBox>(); }
  InputField* Field(Device& d) { return d.Find("Canvas/Field")->GetComponent<InputField>(); }
  Text* Shown(Device& d) { return d.Find("Canvas/Field/Shown")->GetComponent<Text>(); }
  Text* Hint(Device& d) { return d.Find("Canvas/Field/Hint")->GetComponent<Text>(); }
};

TEST_F(InputFields, TypingEditsAndReturnEndsTheEdit) {
  Device d;
  ASSERT_TRUE(d.Load(FieldScene()));
  d.Step();
  EXPECT_TRUE(Hint(d)->enabled());

  d.gui->TypeText("ignored");  // nothing is selected yet
  d.Step();
  EXPECT_EQ(Field(d)->text(), "");

  d.gui->ClickAt({50, 20});  // through the hint text, which belongs to the field
  d.gui->TypeText("ab");
  d.gui->KeyDown("Backspace");
  d.gui->TypeText("z");
  d.Step();
  EXPECT_TRUE(Field(d)->isFocused());
  EXPECT_EQ(Shown(d)->text, "az");
  EXPECT_FALSE(Hint(d)->enabled());
  d.gui->KeyDown("Return");
  d.Step();
  // One notice comes for each call that changes the text, not for each character: "ab" arrives
  // whole, Backspace leaves "a", then "z" makes "az".
  EXPECT_EQ(d.Journal(), (Lines{"edit ab", "edit a", "edit az", "done az", "password az"}));
  EXPECT_FALSE(Field(d)->isFocused());
  EXPECT_EQ(d.gui->pointer().selected(), nullptr);
}

TEST_F(InputFields, PressingElsewhereEndsTheEditAndEscapeRestores) {
  Device d;
  ASSERT_TRUE(d.Load(FieldScene()));
  Field(d)->SetText("old");
  // Reading the journal also empties it, so this drops the "edit old" line that SetText wrote.
  d.Journal();
  d.gui->ClickAt({50, 20});
  d.gui->TypeText("er");
  d.gui->KeyDown("Escape");
  d.Step();
  EXPECT_EQ(Field(d)->text(), "old");
  // Escape goes back to the text from when the edit began. That is a change too, so "edit old"
  // comes before the end-edit notices.
  EXPECT_EQ(d.Journal(), (Lines{"edit older", "edit old", "done old", "password old"}));

  d.gui->ClickAt({50, 20});
  d.gui->TypeText("!");
  d.gui->ClickAt({320, 320});
  d.gui->TypeText("lost");
  d.Step();
  EXPECT_EQ(d.Journal(), (Lines{"edit old!", "done old!", "password old!"}));
}

TEST_F(InputFields, TheLimitCountsCharactersNotBytes) {
  Device d;
  ASSERT_TRUE(d.Load(FieldScene(3)));
  Field(d)->ActivateInputField();
  d.gui->TypeText("h\xC3\xA9llo\n");  // "héllo" and a line break
  d.Step();
  // Three characters but four bytes, as the accented letter takes two in UTF-8. The first
  // Backspace below removes "l", the second removes both bytes of the accented letter.
  EXPECT_EQ(Field(d)->text(), "h\xC3\xA9l");
  d.gui->KeyDown("Backspace");
  d.gui->KeyDown("Backspace");
  d.Step();
  EXPECT_EQ(Field(d)->text(), "h");
}

TEST_F(InputFields, SettingTheTextInCodeNotifiesOnlyOnAChange) {
  Device d;
  ASSERT_TRUE(d.Load(FieldScene()));
  Field(d)->SetText("abc");
  Field(d)->SetText("abc");
  Field(d)->SetText("");
  // The repeated "abc" adds no line, and clearing the field reports an empty value.
  EXPECT_EQ(d.Journal(), (Lines{"edit abc", "edit "}));
  EXPECT_TRUE(Hint(d)->enabled());
  Field(d)->DeactivateInputField();  // not being edited: no end-edit notice
  EXPECT_TRUE(d.Journal().empty());
}

}  // namespace
