#pragma once
// The connection settings fields of the menu: address, port, match name, name filter and password,
// shown from the network manager when the screen opens and written back as the player edits them.
// Every field is optional.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/InputField.h"

namespace game {

class GameNetwork;

class ConnectionInfo : public eng::Behaviour {
 public:
  VK_COMPONENT(ConnectionInfo)

  eng::Ref<eng::ui::InputField> PortText;
  eng::Ref<eng::ui::InputField> PaasswordText;
  eng::Ref<eng::ui::InputField> ServerIPText;
  eng::Ref<eng::ui::InputField> ServerNameText;
  eng::Ref<eng::ui::InputField> ServerNameFillterText;

  void OnEnable() override;

  // Bound to the fields' edits; each takes the edited text.
  void SetServerIP(const std::string& text);
  void SetServerName(const std::string& text);
  void SetServerNameFillter(const std::string& text);
  void SetPassword(const std::string& text);
  // Only a whole number from 1 to 65535 changes the port; anything else leaves it as it was.
  void SetPort(const std::string& text);

  // The port a text names, or -1 when it names none.
  static int ParsePort(const std::string& text);

  static void Describe(auto& t) {
    t.Field("PortText", &ConnectionInfo::PortText);
    t.Field("PaasswordText", &ConnectionInfo::PaasswordText);
    t.Field("ServerIPText", &ConnectionInfo::ServerIPText);
    t.Field("ServerNameText", &ConnectionInfo::ServerNameText);
    t.Field("ServerNameFillterText", &ConnectionInfo::ServerNameFillterText);
    t.Method("SetServerIP", &ConnectionInfo::SetServerIP);
    t.Method("SetServerName", &ConnectionInfo::SetServerName);
    t.Method("SetServerNameFillter", &ConnectionInfo::SetServerNameFillter);
    t.Method("SetPassword", &ConnectionInfo::SetPassword);
    t.Method("SetPort", &ConnectionInfo::SetPort);
  }

 private:
  GameNetwork* Network() const;
};

}  // namespace game
