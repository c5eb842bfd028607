/*
 * Carries the connection settings between the menu's input fields and the GameNetwork. Enabling
 * the screen fills the fields from the manager; each edit then goes straight back through its
 * setter. The text settings are stored as typed, while the port must first pass ParsePort.
 */
#include "network/ConnectionInfo.h"

#include <charconv>

#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "network/GameNetwork.h"

namespace game {

GameNetwork* ConnectionInfo::Network() const { return FindAndKeep(runtime(), Quarnel(runtime()).gameNetwork); }

void ConnectionInfo::OnEnable() {
  GameNetwork* network = Network();
  // Without a manager the fields keep what they show, and the setters likewise drop their edits.
  if (!network) return;
  // Read everything first: filling a field runs its setter, which writes that value back.
  const std::string port = std::to_string(network->networkPort);
  const std::string address = network->networkAddress;
  const std::string name = network->matchName;
  const std::string filter = network->HostNameFillter;
  const std::string password = network->HostPassword;
  if (PortText) PortText->SetText(port);
  if (ServerIPText) ServerIPText->SetText(address);
  if (ServerNameText) ServerNameText->SetText(name);
  if (ServerNameFillterText) ServerNameFillterText->SetText(filter);
  if (PaasswordText) PaasswordText->SetText(password);
}

void ConnectionInfo::SetServerIP(const std::string& text) {
  if (GameNetwork* network = Network()) network->networkAddress = text;
}

void ConnectionInfo::SetServerName(const std::string& text) {
  if (GameNetwork* network = Network()) network->matchName = text;
}

void ConnectionInfo::SetServerNameFillter(const std::string& text) {
  if (GameNetwork* network = Network()) network->HostNameFillter = text;
}

void ConnectionInfo::SetPassword(const std::string& text) {
  if (GameNetwork* network = Network()) network->HostPassword = text;
}

// Trims blanks, then requires all that is left to be one number: " +80 " loses its spaces and plus
// sign and gives 80. The -1 cannot be mistaken for a port, since those start at 1.
int ConnectionInfo::ParsePort(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  // For empty or blank text both positions are npos, so this must return before they are used to
  // form pointers.
  if (begin == std::string::npos) return -1;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  // std::from_chars accepts a minus sign but no plus, so the plus is stepped over here.
  if (*first == '+') ++first;
  long value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // "90a" reads 90 but stops before the end, so it is refused; "70000" reads in full and fails the
  // range.
  if (ec != std::errc() || ptr != last || value < 1 || value > 65535) return -1;
  return static_cast<int>(value);
}

void ConnectionInfo::SetPort(const std::string& text) {
  GameNetwork* network = Network();
  if (!network) return;
  int port = ParsePort(text);
  // Typing passes through texts that are no port yet ("", "9", "90a"): the port waits for a whole one.
  if (port < 0) {
    runtime().log().Info("ConnectionInfo: \"" + text + "\" is not a port; the port stays " +
                          std::to_string(network->networkPort));
    return;
  }
  network->networkPort = port;
}

}  // namespace game
