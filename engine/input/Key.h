#pragma once
// The keys of the keyboard, the mouse buttons and the controller buttons, as one list: a named button
// binds to any of them and GetKey answers for all of them alike.

#include <array>
#include <optional>
#include <string_view>

#include "engine/scene/FieldCodec.h"

// One list gives both the enum and its scene-data names, so the two cannot drift apart.
#define VK_KEY_LIST(X)                                                                                   \
  X(None) X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R)     \
  X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                                                \
  X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9)    \
  X(Space) X(Return) X(Escape) X(Tab) X(Backspace) X(Delete) X(Insert) X(Home) X(End) X(PageUp)         \
  X(PageDown) X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)           \
  X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow)                                                     \
  X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                             \
  X(KeypadEnter) X(Minus) X(Equals) X(Comma) X(Period) X(Slash) X(BackQuote)                             \
  X(Mouse0) X(Mouse1) X(Mouse2) X(Mouse3) X(Mouse4)                                                      \
  X(PadA) X(PadB) X(PadX) X(PadY) X(PadBack) X(PadStart) X(PadLeftShoulder) X(PadRightShoulder)          \
  X(PadLeftStick) X(PadRightStick) X(PadUp) X(PadDown) X(PadLeft) X(PadRight)

namespace eng {

#define VK_KEY_ENUM(name) name,
enum class Key : unsigned char { VK_KEY_LIST(VK_KEY_ENUM) };
#undef VK_KEY_ENUM

#define VK_KEY_COUNT(name) +1
inline constexpr int kKeyCount = 0 VK_KEY_LIST(VK_KEY_COUNT);
#undef VK_KEY_COUNT

// "LeftShift" for Key::LeftShift; ParseKey is its inverse and refuses unknown names.
std::string_view KeyName(Key key);
std::optional<Key> ParseKey(std::string_view name);
// Mouse button 0 (left), 1 (right), 2 (middle), 3 and 4; none for other numbers.
std::optional<Key> MouseButtonKey(int button);

}  // namespace eng

#define VK_KEY_NAME(name) #name,
template <>
struct eng::EnumNames<eng::Key> {
  static constexpr std::array<std::string_view, eng::kKeyCount> names{VK_KEY_LIST(VK_KEY_NAME)};
};
#undef VK_KEY_NAME
