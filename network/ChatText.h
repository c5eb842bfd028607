#pragma once
// What a chat line may carry. The host builds every line itself: the sender's name comes from the
// body the line was sent through, and the typed text loses its mark-up and line breaks, so nobody
// can write a line that looks like it came from someone else.
#include <cstddef>
#include <string>
#include <string_view>

namespace game {

// Longest typed text, in characters (the input line holds no more).
inline constexpr size_t kChatMaxCharacters = 100;
// Lines the chat log keeps; older ones fall off the top.
inline constexpr size_t kChatMaxLines = 200;

// Characters (UTF-8 code points) in a text.
size_t ChatCharacters(std::string_view text);
// The typed text as it is shown: no mark-up (also none that stripping would put together), control
// characters and line breaks as spaces, no spaces at the ends.
std::string CleanChatText(std::string_view typed);
// The line everyone sees: "<color=yellow>NAME : </color>TEXT".
std::string ChatLine(std::string_view userName, std::string_view typed);

}  // namespace game
