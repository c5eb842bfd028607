#pragma once
// What is cached about an object's parts (a component found on it, a list gathered from its tree)
// stays right until a component or child joins or leaves that tree. A stamp remembers the object
// and its SubtreeVersion when the answer was worked out, to tell when to work it out again.
#include <cstdint>

#include "engine/scene/GameObject.h"

namespace eng {

struct SubtreeStamp {
  const GameObject* object = nullptr;
  uint64_t version = 0;

  static SubtreeStamp Of(const GameObject* o) { return {o, o ? o->SubtreeVersion() : 0}; }
  // `o` is the object stamped and its tree has not changed since.
  bool Matches(const GameObject* o) const { return o == object && (o ? o->SubtreeVersion() : 0) == version; }
  // True when the answer must be worked out again; the stamp then stands for `o` as it is now.
  bool Renew(const GameObject* o) {
    if (Matches(o)) return false;
    *this = Of(o);
    return true;
  }
};

}  // namespace eng
