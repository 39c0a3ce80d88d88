// The field tables over all their entries: every keyword that sets a value,
// written in a small file at its block's place, reaches its member with the
// value converted as its kind says, in either letter case, and changes just
// its own line of the halvane-ase JSON; and the fuzzer knows every keyword.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <variant>
#include <vector>

#include "ase/ASEFields.h"
#include "ase/ASEReading.h"
#include "tests/ase/ASETestText.h"
#include "tests/support/GLTestContext.h"
#include "tools/halvane-ase/ASEJson.h"

namespace halvane::test {
namespace {

// Where a block of each kind is written in a file, and found in the document.
template <class Block>
struct TPlace;
// A field's keyword and value are written between before and after, so the two together have to
// balance their braces. In returns a pointer into the file it is given, which must outlive the
// pointer.
template <>
struct TPlace<TASEScene> {
  static constexpr const char* before = "*SCENE {";
  static constexpr const char* after = "}";
  static const TASEScene* In(const TASEFile& file) { return file.Scene.get(); }
};
// The number 0 in the text and the index in In belong together; a change to one needs the same
// change to the other.
template <>
struct TPlace<TASEMaterial> {
  static constexpr const char* before = "*MATERIAL_LIST { *MATERIAL 0 {";
  static constexpr const char* after = "} }";
  static const TASEMaterial* In(const TASEFile& file) { return file.MaterialList->Items(0); }
};
// The map's kind appears twice, as the keyword in the text and as the slot that In reads. The two
// have to name the same kind, or In returns null.
template <>
struct TPlace<TASEMap> {
  static constexpr const char* before = "*MATERIAL_LIST { *MATERIAL 0 { *MAP_BUMP {";
  static constexpr const char* after = "} } }";
  static const TASEMap* In(const TASEFile& file) { return file.MaterialList->Items(0)->Maps[mkBump].get(); }
};
// at(0) throws when the text produced no object, so such a mistake ends the test instead of
// reading outside the list.
template <>
struct TPlace<TASEGeomObject> {
  static constexpr const char* before = "*GEOMOBJECT {";
  static constexpr const char* after = "}";
  static const TASEGeomObject* In(const TASEFile& file) { return file.GeomObjects.at(0).get(); }
};
// The transform exists only inside an object, so In goes through the first object to reach it.
template <>
struct TPlace<TASENodeTM> {
  static constexpr const char* before = "*GEOMOBJECT { *NODE_TM {";
  static constexpr const char* after = "} }";
  static const TASENodeTM* In(const TASEFile& file) { return file.GeomObjects.at(0)->NodeTM.get(); }
};
template <>
struct TPlace<TASEMesh> {
  static constexpr const char* before = "*GEOMOBJECT { *MESH {";
  static constexpr const char* after = "} }";
  static const TASEMesh* In(const TASEFile& file) { return file.GeomObjects.at(0)->Mesh.get(); }
};
// After a face line, whose last token the face takes.
template <>
struct TPlace<TASEFace> {
  // The face takes one more token after its CA value, whatever it is. *MESH_SMOOTHING stands there
  // to be taken, and its 0 is then passed over; without them the face would swallow the keyword
  // under test.
  static constexpr const char* before =
      "*GEOMOBJECT { *MESH { *MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 0 C: 0 AB: 0 BC: 0 CA: 0 "
      "*MESH_SMOOTHING 0";
  static constexpr const char* after = "} } }";
  // The address of an element in the face list, valid for as long as the file exists and the list
  // does not grow.
  static const TASEFace* In(const TASEFile& file) {
    return &file.GeomObjects.at(0)->Mesh->FaceList->Faces.at(0);
  }
};

// A value as written after a keyword, what the member then holds and the
// JSON of it.
struct TSample {
  std::string text;
  // The alternative held here has to be the member's own type: a float in a sample for an integer
  // member counts as unequal, not as a conversion.
  std::variant<std::string, int32_t, float, bool, TVector3, TColorRGBA, TMatrix> value;
  std::string json;
};

// The sample for a field of that kind; row picks the matrix row.
TSample SampleOf(TASEValue kind, int row) {
  // The samples are chosen so that a wrong conversion shows. The quoted text has two spaces that
  // must become one, the token keeps its quotes and so needs escaping in the JSON, and the numbers
  // are exact in binary, so they can be compared and printed without rounding.
  switch (kind) {
    case TASEValue::Quoted:
      return {"\"Two  words\"", std::string("Two words"), "\"Two words\""};
    case TASEValue::Token:
      return {"\"Screen\"", std::string("\"Screen\""), "\"\\\"Screen\\\"\""};
    case TASEValue::Integer:
      return {"-42", int32_t{-42}, "-42"};
    case TASEValue::Real:
      return {"2.5", 2.5f, "2.5"};
    case TASEValue::Flag:
      // Only the token 0 means false. "00" would also become false if it were converted as a
      // number, so it tells the two readings apart.
      return {"00", true, "true"};
    case TASEValue::Vector:
      return {"1.5 -2 3", TVector3{1.5f, -2.0f, 3.0f}, "[1.5, -2, 3]"};
    case TASEValue::Color:
      // Three numbers are written and four come back, as the alpha keeps its default of 1.
      return {"0.25 0.5 0.75", TColorRGBA{0.25f, 0.5f, 0.75f, 1.0f}, "[0.25, 0.5, 0.75, 1]"};
    case TASEValue::Rows: {
      // Starts from the identity, since the three rows not written keep those values. For row 1
      // the numbers 1.5 -2 3 go to the elements 1, 5 and 9.
      TMatrix matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      const size_t r = static_cast<size_t>(row);
      matrix[r] = 1.5f;
      matrix[4 + r] = -2.0f;
      matrix[8 + r] = 3.0f;
      // The fourth element of the row is not in the text: 0 for rows 0 to 2 and 1 for row 3, as in
      // the identity.
      matrix[12 + r] = r == 3 ? 1.0f : 0.0f;
      std::string json = "[";
      for (size_t i = 0; i < matrix.size(); ++i) {
        std::ostringstream element;
        // The default stream format writes -2 and 1.5 without trailing zeros, the form in which
        // the JSON is expected.
        element << matrix[i];
        json += (i > 0 ? ", " : "") + element.str();
      }
      return {"1.5 -2 3", matrix, json + "]"};
    }
    // Kinds that have no plain value, such as blocks; IsPlainValue keeps them from getting here.
    default:
      return {};
  }
}

bool SameValue(const std::string& member, const std::string& expected) {
  return member == expected;
}
bool SameValue(int32_t member, int32_t expected) {
  return member == expected;
}
bool SameValue(float member, float expected) {
  return member == expected;
}
bool SameValue(bool member, bool expected) {
  return member == expected;
}
bool SameValue(const TVector3& member, const TVector3& expected) {
  return member.x == expected.x && member.y == expected.y && member.z == expected.z;
}
bool SameValue(const TColorRGBA& member, const TColorRGBA& expected) {
  return member.r == expected.r && member.g == expected.g && member.b == expected.b && member.a == expected.a;
}
// A colour that may be absent: an empty member is unequal to any sample, so a keyword that was not
// read cannot pass.
bool SameValue(const std::optional<TColorRGBA>& member, const TColorRGBA& expected) {
  return member && SameValue(*member, expected);
}
bool SameValue(const TMatrix& member, const TMatrix& expected) {
  return member == expected;
}
// std::visit needs a comparison for every alternative of the variant, also for those that do not
// fit the member. For such a pair this template is an exact match and wins over an overload that
// would need a conversion, so an int32_t is not quietly compared as a float.
template <class Member, class Expected>
bool SameValue(const Member&, const Expected&) {
  return false;  // the member holds another kind of value than the sample
}

std::vector<std::string> JsonLines(const TASEFile& file) {
  char* text = nullptr;
  size_t size = 0;
  // A stream that writes into memory it allocates itself. The pointer and the size are settled
  // only once the stream is flushed or closed, so they are read after fclose, and the buffer has
  // to be freed by hand.
  std::FILE* out = open_memstream(&text, &size);
  WriteASEJson(out, "field.ase", file, "");
  std::fclose(out);
  std::istringstream lines(std::string(text, size));
  std::free(text);
  std::vector<std::string> result;
  for (std::string line; std::getline(lines, line);) result.push_back(line);
  return result;
}

// The one line that differs, without its indentation and comma; "" when
// not exactly one line differs.
std::string OnlyChangedLine(const std::vector<std::string>& base, const std::vector<std::string>& changed) {
  // With a different number of lines the two texts cannot be paired line by line, and that already
  // means more than one value changed.
  if (base.size() != changed.size()) return "";
  std::string line;
  int count = 0;
  for (size_t i = 0; i < base.size(); ++i) {
    if (base[i] == changed[i]) continue;
    ++count;
    line = changed[i].substr(changed[i].find_first_not_of(' '));
    // The comma depends on whether another member follows, not on the value, so it is dropped
    // before the comparison.
    if (line.ends_with(',')) line.pop_back();
  }
  return count == 1 ? line : "";
}

// Changes the letters A to Z alone and does not depend on the locale: "*TM_ROW0" becomes
// "*tm_row0".
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Has to be constexpr, as it decides an if constexpr below. A new kind of plain value belongs both
// here and in SampleOf; otherwise its fields are left out of the check.
constexpr bool IsPlainValue(TASEValue kind) {
  switch (kind) {
    case TASEValue::Quoted:
    case TASEValue::Token:
    case TASEValue::Integer:
    case TASEValue::Real:
    case TASEValue::Flag:
    case TASEValue::Vector:
    case TASEValue::Color:
    case TASEValue::Rows:
      return true;
    default:
      return false;
  }
}

template <class Block>
void ExpectValueFieldsRead() {
  using Place = TPlace<Block>;
  // The block without any field. Each later text differs from it by one keyword and value, so a
  // difference in the JSON must come from that keyword.
  const std::string baseText = std::string(Place::before) + " " + Place::after;
  const std::vector<std::string> baseJson = JsonLines(ParseASE(baseText));
  // i carries its index in its type, which is why the field can be looked up at compile time and
  // its member pointer has the right type for each entry.
  ForEachFieldIndex<Block>([&](auto i) {
    constexpr const auto& field = FieldAt<Block, decltype(i)::value>();
    // Leaves out entries without a keyword and those whose value is a block. The test is made at
    // compile time because the comparison below would not fit their members.
    if constexpr (!field.keyword.empty() && IsPlainValue(field.value)) {
      // A matrix entry stands for four keywords that differ in their last digit. The table holds
      // the common part, and the row number is appended to it.
      for (int row = 0; row < (field.value == TASEValue::Rows ? 4 : 1); ++row) {
        std::string keyword(field.keyword);
        if (field.value == TASEValue::Rows) keyword += static_cast<char>('0' + row);
        SCOPED_TRACE(keyword);
        const TSample sample = SampleOf(field.value, row);
        const std::string member = "\"" + std::string(field.name) + "\": " + sample.json;
        for (const std::string& written : {keyword, LowerCase(keyword)}) {
          const TASEFile file =
              ParseASE(std::string(Place::before) + " " + written + " " + sample.text + " " + Place::after);
          const Block* block = Place::In(file);
          // Leaves only this lambda call when it fails, so the fields after this one are still
          // checked.
          ASSERT_NE(block, nullptr);
          EXPECT_TRUE(std::visit(
              [&](const auto& expected) { return SameValue(block->*field.member, expected); }, sample.value))
              << "written as " << written;
          const std::string changed = OnlyChangedLine(baseJson, JsonLines(file));
          // An inline block puts all its members on one line, so the changed line holds the others
          // too and is only searched for this one. In the other shapes the line has to be exactly
          // this member, which also shows that nothing else changed.
          if (ASEJsonShape<Block>() == TASEJsonShape::InlineObject) {
            EXPECT_NE(changed.find(member), std::string::npos) << changed << " lacks " << member;
          } else {
            EXPECT_EQ(changed, member) << "written as " << written;
          }
        }
      }
    }
  });
}

class ASEFieldTables : public ASETest {};

TEST_F(ASEFieldTables, EveryValueKeywordSetsItsMemberAndItsJsonLine) {
  ExpectValueFieldsRead<TASEScene>();
  ExpectValueFieldsRead<TASEMaterial>();
  ExpectValueFieldsRead<TASEMap>();
  ExpectValueFieldsRead<TASEGeomObject>();
  ExpectValueFieldsRead<TASENodeTM>();
  ExpectValueFieldsRead<TASEMesh>();
  ExpectValueFieldsRead<TASEFace>();
}

// The fuzzer's dictionary lists the reader's keywords by hand; a keyword it
// lacks is one the fuzzer has to find by chance.
template <class... Blocks>
void ExpectKeywordsIn(const std::string& dictionary) {
  // Looks for the keyword in its quotes and on a line of its own, so that a longer keyword does
  // not count for a shorter one: "*MESH_VERTEX_LIST" does not stand in for "*MESH_VERTEX".
  const auto expect = [&](std::string_view keyword) {
    EXPECT_NE(dictionary.find("\n\"" + std::string(keyword) + "\"\n"), std::string::npos) << keyword;
  };
  (
      [&] {
        // Runs once for each block type in the pack and asks the reader's own table for its
        // keywords, so a keyword added to one of these tables is checked without a change here.
        const ase_reading::TFieldDispatch<Blocks>& keywords = ase_reading::TFieldDispatch<Blocks>::Get();
        for (int id = 0; id < keywords.Count(); ++id) expect(keywords.Keyword(id));
      }(),
      ...);
  // The face list is not among the types passed in, so the keyword of its first field is checked
  // separately.
  expect(FieldAt<TASEMeshFaceList, 0>().keyword);
}

TEST_F(ASEFieldTables, TheFuzzDictionaryHoldsEveryKeyword) {
  std::ifstream in(SourceDir() + "/fuzz/dictionaries/ase.dict");
  std::ostringstream dictionary;
  dictionary << in.rdbuf();
  // A file that cannot be opened also gives an empty text; stopping here reports that once instead
  // of once for each keyword.
  ASSERT_FALSE(dictionary.str().empty());
  ExpectKeywordsIn<TASEFile, TASEScene, TASEMaterialList, TASEMaterial, TASEMap, TASEGeomObject, TASENodeTM,
                   TASEMesh, TASEMeshVertexList, TASEMeshTVertexList, TASEMeshCVertexList, TASEMeshTFaceList,
                   TASEMeshCFaceList, TASEFace, TASEMeshNormals, TASEGroup>(dictionary.str());
}

}  // namespace
}  // namespace halvane::test
