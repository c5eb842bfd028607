#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <unordered_map>

namespace eng::ui {

namespace {

// The HTML names, which is what mark-up writers expect (yellow is pure #FFFF00 here).
const std::unordered_map<std::string_view, std::string_view>& HtmlColours() {
  static const std::unordered_map<std::string_view, std::string_view> kNames = {
      {"aqua", "#00FFFF"},   {"black", "#000000"},     {"blue", "#0000FF"},      {"brown", "#A52A2A"},
      {"cyan", "#00FFFF"},   {"darkblue", "#0000A0"},  {"fuchsia", "#FF00FF"},   {"green", "#008000"},
      {"grey", "#808080"},   {"gray", "#808080"},      {"lightblue", "#ADD8E6"}, {"lime", "#00FF00"},
      {"magenta", "#FF00FF"}, {"maroon", "#800000"},   {"navy", "#000080"},      {"olive", "#808000"},
      {"orange", "#FFA500"}, {"purple", "#800080"},    {"red", "#FF0000"},       {"silver", "#C0C0C0"},
      {"teal", "#008080"},   {"white", "#FFFFFF"},     {"yellow", "#FFFF00"},
  };
  return kNames;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

enum class TagKind { Color, Bold, Italic, Size };

struct Tag {
  TagKind kind;
  bool closing = false;
  Color color;
  int size = 0;
  size_t length = 0;  // characters from '<' to '>' inclusive
};

// Reads the tag that starts at text[at] == '<'; nothing when it is not mark-up we know.
std::optional<Tag> ReadTag(std::string_view text, size_t at) {
  size_t close = text.find('>', at);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(at + 1, close - at - 1);
  Tag tag;
  tag.length = close - at + 1;
  if (!body.empty() && body.front() == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  std::string_view name = body, value;
  if (auto eq = body.find('='); eq != std::string_view::npos) {
    name = body.substr(0, eq);
    value = Unquote(body.substr(eq + 1));
  }
  if (name == "color") {
    tag.kind = TagKind::Color;
    if (tag.closing) return value.empty() ? std::optional(tag) : std::nullopt;
    if (!ParseMarkupColor(value, tag.color)) return std::nullopt;
  } else if (name == "size") {
    tag.kind = TagKind::Size;
    if (tag.closing) return value.empty() ? std::optional(tag) : std::nullopt;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tag.size);
    if (ec != std::errc() || end != value.data() + value.size() || tag.size <= 0) return std::nullopt;
  } else if (name == "b" || name == "i") {
    if (!value.empty()) return std::nullopt;
    tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
  } else {
    return std::nullopt;
  }
  return tag;
}

// Walks the text once, calling `emit` for each plain stretch with the style in force.
template <class Emit>
void Walk(std::string_view text, const Color& base, Emit&& emit) {
  std::vector<Color> colours{base};
  std::vector<int> sizes{0};
  int bold = 0, italic = 0;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    std::optional<Tag> tag = ReadTag(text, i);
    // A closing tag only counts when its kind is open.
    bool applies = tag && (!tag->closing || (tag->kind == TagKind::Color && colours.size() > 1) ||
                           (tag->kind == TagKind::Size && sizes.size() > 1) ||
                           (tag->kind == TagKind::Bold && bold > 0) || (tag->kind == TagKind::Italic && italic > 0));
    if (!applies) {
      ++i;  // a literal '<'
      continue;
    }
    if (i > start) emit(text.substr(start, i - start), colours.back(), bold > 0, italic > 0, sizes.back());
    switch (tag->kind) {
      case TagKind::Color:
        if (tag->closing) colours.pop_back();
        else colours.push_back(tag->color);
        break;
      case TagKind::Size:
        if (tag->closing) sizes.pop_back();
        else sizes.push_back(tag->size);
        break;
      case TagKind::Bold: bold += tag->closing ? -1 : 1; break;
      case TagKind::Italic: italic += tag->closing ? -1 : 1; break;
    }
    i += tag->length;
    start = i;
  }
  if (text.size() > start) emit(text.substr(start), colours.back(), bold > 0, italic > 0, sizes.back());
}

}  // namespace

bool ParseMarkupColor(std::string_view value, Color& out) {
  value = Unquote(value);
  if (value.empty()) return false;
  if (value.front() != '#') {
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = HtmlColours().find(lower);
    if (it == HtmlColours().end()) return false;
    value = it->second;
  }
  bool ok = false;
  Color c = Color::FromHex(value, &ok);
  if (ok) out = c;
  return ok;
}

std::vector<TextRun> ParseRichText(std::string_view text, const Color& base) {
  std::vector<TextRun> runs;
  Walk(text, base, [&](std::string_view piece, const Color& c, bool b, bool i, int size) {
    if (!runs.empty() && runs.back().color == c && runs.back().bold == b && runs.back().italic == i &&
        runs.back().size == size) {
      runs.back().text += piece;
    } else {
      runs.push_back({std::string(piece), c, b, i, size});
    }
  });
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  Walk(text, Color{}, [&](std::string_view piece, const Color&, bool, bool, int) { out += piece; });
  return out;
}

}  // namespace eng::ui
