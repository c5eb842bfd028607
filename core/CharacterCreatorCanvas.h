#pragma once
// The character screen of the menu: the list of the device's characters (one CharacterBadge each,
// stacked downwards), the kind chosen for the next character, creating, choosing and deleting.
//
// The first visit with no character creates one at once from the name field's default text; a single
// character is chosen automatically. A name the rules refuse is explained in Message.
#include <string>
#include <vector>

#include "engine/runtime/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "persistence/CharacterSaveData.h"

namespace game {

class CharacterCreatorCanvas : public eng::Behaviour {
 public:
  VK_COMPONENT(CharacterCreatorCanvas)
  static constexpr const char* kChosenIndexKey = "INDEX_CRE_CHAR";
  static constexpr const char* kFirstKey = "First";
  static constexpr float kGap = 5.0f;

  eng::Template CharacterBadgePrefab;
  eng::Ref<eng::ui::RectTransform> Canvas;
  std::vector<CharacterSaveData> Characters;
  int indexCharacter = 0;
  eng::Ref<eng::ui::InputField> Nome;
  eng::Ref<eng::ui::Text> Message;  // why a name was refused
  // A single character is chosen for the player once per visit of the menu; after that the list
  // stays, so the player can come back to it and delete that character.
  bool autoChoiceMade = false;

  void Start() override;
  void Setup();
  eng::Routine LoadCharacters();
  void DrawCharactersToCanvas();
  void CreateCharacter(eng::Ref<eng::ui::InputField> textName);
  void SelectCharacter(const CharacterSaveData& character);
  void SetCharacter();
  void SelectCreateCharacter(int index);
  void RemoveCharacter(int index);

  static void Describe(auto& t) {
    t.Field("CharacterBadgePrefab", &CharacterCreatorCanvas::CharacterBadgePrefab);
    t.Field("Canvas", &CharacterCreatorCanvas::Canvas);
    t.Field("Nome", &CharacterCreatorCanvas::Nome);
    t.Field("Message", &CharacterCreatorCanvas::Message);
    t.Method("CreateCharacter", &CharacterCreatorCanvas::CreateCharacter);
    t.Method("CreateFromNameField", &CharacterCreatorCanvas::CreateFromNameField);
    t.Method("SelectCreateCharacter", &CharacterCreatorCanvas::SelectCreateCharacter);
    t.Method("RemoveCharacter", &CharacterCreatorCanvas::RemoveCharacter);
    t.Method("Setup", &CharacterCreatorCanvas::Setup);
  }
  void CreateFromNameField() { CreateCharacter(Nome); }

 private:
  void ClearCanvas();
  void ShowMessage(const std::string& text);
  bool createdInSetup_ = false;
};

// One tile of the list: the kind's icon, the name, and the play and delete buttons.
class CharacterBadge : public eng::Behaviour {
 public:
  VK_COMPONENT(CharacterBadge)
  eng::Ref<eng::ui::Image> GUIImage;
  eng::Ref<eng::ui::Text> GUIName;
  eng::Ref<eng::ui::Text> GUIType;
  std::vector<CharacterSaveData> Characters;
  CharacterSaveData CharacterData;
  int Index = 0;
  eng::Ref<CharacterCreatorCanvas> CharacterCreatorS;

  void Start() override;
  void PlayThisCharacter();
  void Delete();

  static void Describe(auto& t) {
    t.Field("GUIImage", &CharacterBadge::GUIImage);
    t.Field("GUIName", &CharacterBadge::GUIName);
    t.Field("GUIType", &CharacterBadge::GUIType);
    t.Method("PlayThisCharacter", &CharacterBadge::PlayThisCharacter);
    t.Method("Delete", &CharacterBadge::Delete);
  }
};

// Redraws the list whenever its panel is shown.
class CharactersBadgesRefresher : public eng::Behaviour {
 public:
  VK_COMPONENT(CharactersBadgesRefresher)
  eng::Ref<CharacterCreatorCanvas> characterCreator;
  void OnEnable() override;
  static void Describe(auto& t) { t.Field("characterCreator", &CharactersBadgesRefresher::characterCreator); }
};

}  // namespace game
