#pragma once
// Where the game keeps the player's data and settings (XDG base directories).
#include <string>

namespace app {

// $XDG_DATA_HOME/varnoketh, else ~/.local/share/varnoketh, else ./.varnoketh.
std::string UserDataFolder();
// $XDG_CONFIG_HOME/varnoketh, else ~/.config/varnoketh, else ./.varnoketh.
std::string UserConfigFolder();
// The data folder: the one given, else $VARNOKETH_DATA, else the one next to the executable, else the
// source tree's.
std::string FindDataFolder(const std::string& given, const char* argv0);

}  // namespace app
