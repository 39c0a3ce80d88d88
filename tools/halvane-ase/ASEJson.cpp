#include "tools/halvane-ase/ASEJson.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ase/ASEFields.h"

namespace halvane {

namespace {

// A small streaming writer: objects and arrays one member per line,
// "inline" arrays and objects (vectors, faces) on one line.
class TJsonWriter {
 public:
  // The stream is borrowed: the writer neither closes nor flushes it, and it must outlive the
  // writer.
  explicit TJsonWriter(std::FILE* out) : out_(out) {}

  // Each Begin needs its matching End, as the stack records only the layout of a level and not
  // which bracket opened it.
  void BeginObject(bool inlined = false) { Open('{', inlined); }
  void EndObject() { Close('}'); }
  void BeginArray(bool inlined = false) { Open('[', inlined); }
  void EndArray() { Close(']'); }
  // Exactly one value must follow a key. Separate runs here for the comma and line break, then the
  // flag makes the value's own Separate do nothing, so the value stays on the key's line.
  void Key(std::string_view key) {
    Separate();
    Quote(key);
    std::fputs(": ", out_);
    afterKey_ = true;
  }

  void String(std::string_view text) {
    Separate();
    Quote(text);
  }
  void Integer(long long value) {
    Separate();
    std::fprintf(out_, "%lld", value);
  }
  void Bool(bool value) {
    Separate();
    std::fputs(value ? "true" : "false", out_);
  }
  void Null() {
    Separate();
    std::fputs("null", out_);
  }
  // The shortest text that reads back as the same single; JSON has no
  // infinities or NaN, so they are written as null.
  void Real(float value) {
    // This test comes before Separate because Null calls it too. After a key, a second call would
    // find the flag already cleared and put a comma between the key and its null.
    if (!std::isfinite(value)) return Null();
    Separate();
    char text[32];
    // to_chars ignores the locale, so the decimal sign is a point, and it adds no terminating
    // zero, hence the write by length. The shortest form of a single fits easily in 32 characters;
    // 0.1f gives 0.1 and 1.0f gives 1.
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::fwrite(text, 1, static_cast<size_t>(result.ptr - text), out_);
  }

  void Field(std::string_view key, std::string_view value) {
    Key(key);
    String(value);
  }
  void Field(std::string_view key, bool value) {
    Key(key);
    Bool(value);
  }
  void Color(const TColorRGBA& c) {
    BeginArray(true);
    for (const float f : {c.r, c.g, c.b, c.a}) Real(f);
    EndArray();
  }
  void Vector(const TVector3& v) {
    BeginArray(true);
    Real(v.x);
    Real(v.y);
    Real(v.z);
    EndArray();
  }

 private:
  // One open object or array. While empty is true no comma is due before the next member, and the
  // closing bracket follows the opening one directly.
  struct TLevel {
    bool inlined;
    bool empty = true;
  };

  void Quote(std::string_view text) {
    std::fputc('"', out_);
    const bool utf8 = IsUtf8(text);
    for (const char c : text) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        std::fputc('\\', out_);
        std::fputc(c, out_);
      } else if (u < 0x20 || (u >= 0x80 && !utf8)) {
        // Text that is not UTF-8 is taken as Latin-1, the 8-bit strings' likeliest code page.
        std::fprintf(out_, "\\u%04x", u);
      } else {
        std::fputc(c, out_);
      }
    }
    std::fputc('"', out_);
  }

  static bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2
      // >> 4 is 0xE, so 3. A continuation byte such as 0xA9 matches none of the patterns and gives
      // 0, which rejects the text.
      const size_t length = c < 0x80           ? 1
                            : (c >> 5) == 0x6  ? 2
                            : (c >> 4) == 0xE  ? 3
                            : (c >> 3) == 0x1E ? 4
                                               : 0;
      // Checking the length here also keeps the loop below from reading past the end when the text
      // stops within a sequence.
      if (length == 0 || i + length > text.size()) return false;
      for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
      i += length;
    }
    return true;
  }

  void Open(char bracket, bool inlined) {
    // Separate has to run before the new level is pushed: the comma and indentation belong to the
    // enclosing level, and it is that level which stops being empty.
    Separate();
    std::fputc(bracket, out_);
    // Inlining is inherited, so whatever is opened inside a one-line level stays on that line even
    // if its own call didn't ask for it.
    levels_.push_back({inlined || (!levels_.empty() && levels_.back().inlined)});
  }
  void Close(char bracket) {
    // Needs an open level. It is copied because pop_back destroys the original, and popped before
    // NewLine so that the bracket lines up with the line that opened it. An empty level closes as
    // [] or {} on one line.
    const TLevel level = levels_.back();
    levels_.pop_back();
    if (!level.inlined && !level.empty) NewLine();
    std::fputc(bracket, out_);
    if (levels_.empty()) std::fputc('\n', out_);
  }
  // Before a value or key: a comma after the previous member and the line
  // break of a multi-line level; nothing right after a key.
  void Separate() {
    // The key has already placed the comma and line break for this member, so its value only uses
    // up the flag.
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (levels_.empty()) return;
    TLevel& level = levels_.back();
    // The first member gets no comma. An inlined array of 1 and 2 comes out as [1, 2], while a
    // multi-line level also breaks the line before its first member.
    if (!level.empty) std::fputc(',', out_);
    if (level.inlined) {
      if (!level.empty) std::fputc(' ', out_);
    } else {
      NewLine();
    }
    level.empty = false;
  }
  void NewLine() {
    std::fputc('\n', out_);
    for (size_t i = 0; i < levels_.size(); ++i) std::fputs("  ", out_);
  }

  std::FILE* out_;
  // Innermost level last; its size is also the indentation depth, at two spaces per level.
  std::vector<TLevel> levels_;
  bool afterKey_ = false;
};

// Every block is written from its field table (ase/ASEFields.h), a key per
// field named after its member.

template <class T>
concept HasFieldTable = requires {
  TASEFields<T>::Fields;
};

template <HasFieldTable Block>
void WriteBlock(TJsonWriter& json, const Block& block);

void WriteValue(TJsonWriter& json, const std::string& text) {
  json.String(text);
}
void WriteValue(TJsonWriter& json, int32_t value) {
  json.Integer(value);
}
void WriteValue(TJsonWriter& json, float value) {
  json.Real(value);
}
void WriteValue(TJsonWriter& json, bool value) {
  json.Bool(value);
}
void WriteValue(TJsonWriter& json, const TVector3& v) {
  json.Vector(v);
}
void WriteValue(TJsonWriter& json, const TColorRGBA& c) {
  json.Color(c);
}
void WriteValue(TJsonWriter& json, const std::optional<TColorRGBA>& c) {
  if (!c) return json.Null();
  json.Color(*c);
}
void WriteValue(TJsonWriter& json, const TMatrix& matrix) {
  json.BeginArray(true);
  for (const float f : matrix) json.Real(f);
  json.EndArray();
}
void WriteValue(TJsonWriter& json, const TASETriple& t) {
  json.BeginArray(true);
  for (const int32_t index : {t.A, t.B, t.C}) json.Integer(index);
  json.EndArray();
}
template <HasFieldTable Block>
void WriteValue(TJsonWriter& json, const Block& block) {
  WriteBlock(json, block);
}
// A missing part, and a number that never appeared in a list, are null.
template <class T>
void WriteValue(TJsonWriter& json, const std::unique_ptr<T>& part) {
  if (!part) return json.Null();
  WriteValue(json, *part);
}
template <class T>
void WriteValue(TJsonWriter& json, const std::vector<T>& list) {
  json.BeginArray();
  for (const T& entry : list) WriteValue(json, entry);
  json.EndArray();
}
// The maps a material has, by kind name.
void WriteValue(TJsonWriter& json, const std::array<std::unique_ptr<TASEMap>, ASEMapKindCount>& maps) {
  json.BeginObject();
  for (const TASEMapKindEntry& kind : ASEMapKinds) {
    if (const TASEMap* map = maps[kind.kind].get()) {
      json.Key(kind.name);
      WriteBlock(json, *map);
    }
  }
  json.EndObject();
}

// The block's fields as members of the object being written. An object of
// lists shows its lists under their own names, each null when it is missing.
template <HasFieldTable Block>
void WriteFields(TJsonWriter& json, const Block& block) {
  ForEachFieldIndex<Block>([&](auto i) {
    constexpr const auto& field = FieldAt<Block, decltype(i)::value>();
    const auto& value = block.*field.member;
    if constexpr (field.value == TASEValue::Lists) {
      using Lists = typename std::remove_cvref_t<decltype(value)>::element_type;
      ForEachFieldIndex<Lists>([&](auto k) {
        constexpr const auto& list = FieldAt<Lists, decltype(k)::value>();
        json.Key(list.name);
        if (value) {
          WriteValue(json, (*value).*list.member);
        } else {
          json.Null();
        }
      });
    } else {
      json.Key(field.name);
      WriteValue(json, value);
    }
  });
}

template <HasFieldTable Block>
void WriteBlock(TJsonWriter& json, const Block& block) {
  constexpr TASEJsonShape shape = ASEJsonShape<Block>();
  if constexpr (shape == TASEJsonShape::Value) {
    static_assert(std::tuple_size_v<decltype(TASEFields<Block>::Fields)> == 1);
    WriteValue(json, block.*FieldAt<Block, 0>().member);
  } else {
    json.BeginObject(shape == TASEJsonShape::InlineObject);
    WriteFields(json, block);
    json.EndObject();
  }
}

}  // namespace

void WriteASEJson(std::FILE* out, const std::string& fileName, const TASEFile& file,
                  const std::string& error) {
  TJsonWriter json(out);
  json.BeginObject();
  json.Field("File", fileName);
  json.Field("Loaded", error.empty());
  if (!error.empty()) json.Field("Error", error);

  WriteFields(json, file);
  json.EndObject();
}

}  // namespace halvane
