// Whatever the store holds under the character list's keys (a list written by an older build, a
// torn edit, values of the wrong kind), reading the list gives only named characters that are on
// it, and creating then removing a character leaves the rest of the list as it was read.
//
// Input: a JSON object of store entries, each text, whole number or fraction stored as such, e.g.
// {"CHARACTERS": ",A,B", "CHARACTER_A": "Ann", "CharacterIndex_A": 2}.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "persistence/PlayerSave.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_character_list: %s\n", why.c_str());
  std::abort();
}

bool Listed(const std::string& list, const std::string& key) {
  return ("," + list + ",").find("," + key + ",") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::RegisterType<game::PlayerSave>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (!doc.is_object()) return 0;
  eng::RuntimeOptions options;
  options.echoLevel = std::getenv("VK_FUZZ_VERBOSE") ? eng::LogLevel::Warning : eng::LogLevel::Off;
  eng::Runtime rt(options);
  eng::Runtime::Scope scope(rt);
  auto& store = rt.store();
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const auto& v = it.value();
    if (v.is_string()) store.SetString(it.key(), v.get<std::string>());
    if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX) store.SetInt(it.key(), v.get<int>());
    if (v.is_number_float() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) < 1e30) store.SetFloat(it.key(), v.get<float>());
  }
  auto* save = rt.CreateObject("Save")->AddComponent<game::PlayerSave>();
  const std::string list = store.GetString("CHARACTERS");

  const std::vector<game::CharacterSaveData> before = save->LoadAllCharacters();
  for (const auto& c : before) {
    if (c.PlayerName.empty()) Fail("a character without a name was read");
    if (c.CharacterKey.empty() || c.CharacterKey.find(',') != std::string::npos) Fail("a character key that is no list entry");
    if (!Listed(list, c.CharacterKey)) Fail("a character that is not on the list was read");
  }

  game::CharacterSaveData fresh{"Fuzzy", "", 1};
  const game::CreateResult made = save->CreateCharacter(fresh);
  if (made.IsSuccess) {
    const auto with = save->LoadAllCharacters();
    if (with.size() != before.size() + 1 || with.back() != fresh) Fail("a created character is not last on the list");
    save->RemoveCharacter(fresh);
    if (save->LoadAllCharacters() != before) Fail("creating and removing a character changed the others");
  }
  return 0;
}
