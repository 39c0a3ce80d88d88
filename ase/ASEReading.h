// The reading shared by the ASE document's block readers (ASE.cpp and
// ASEGeometry.cpp): value readers that take the next token(s) of the stream
// and convert them, and the reading of a block by its field table
// (ASEFields.h). Not used outside the reader.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ase/ASE.h"
#include "ase/ASEFields.h"

namespace halvane::ase_reading {

inline int32_t NextInteger(TTokenStream& stream) {
  return ReadInteger(stream.NextToken());
}
inline float NextReal(TTokenStream& stream) {
  return ReadReal(stream.NextToken());
}
// Braced initialisation reads x, y and z in this order.
inline TVector3 NextVector3(TTokenStream& stream) {
  return TVector3{NextReal(stream), NextReal(stream), NextReal(stream)};
}
inline TASETriple NextTriple(TTokenStream& stream) {
  return TASETriple{NextInteger(stream), NextInteger(stream), NextInteger(stream)};
}
// A new part joins its document before it parses, so that a failure leaves
// what was read so far in place.
template <class T>
void ReadPart(std::unique_ptr<T>& slot, TTokenStream& stream) {
  slot = std::make_unique<T>();
  slot->Parse(stream);
}
template <class T>
void ReadPart(std::vector<std::unique_ptr<T>>& list, TTokenStream& stream) {
  list.push_back(std::make_unique<T>());
  list.back()->Parse(stream);
}

// The next token unchanged: no quotes removed, no joining.
inline std::string NextString(TTokenStream& stream) {
  return std::string(stream.NextToken());
}
// True unless the next token is exactly "0".
inline bool NextFlag(TTokenStream& stream) {
  return stream.NextToken() != "0";
}

// A material number as a list index: the list must never be indexed below 0,
// and a huge number would allocate a huge list of empty entries.
int32_t ReadMaterialNumber(std::string_view token);
// "*SUBMATERIAL n {": the sub-material's number when the tokens after the
// keyword are a number within the material limit and an opening brace, the
// stream then left before the brace; otherwise the stream is left as it was
// and the keyword is passed over like any other unknown token.
std::optional<size_t> NextSubMaterialNumber(TTokenStream& stream);
// "Negative index!" or "Index too large!" for the index token shown.
[[noreturn]] void FailListIndex(int32_t index, std::string_view shown);
[[noreturn]] void FailListBudget(std::string_view shown);
// "Sub-materials nested too deeply!" for the sub-material number that
// would open one level more than MaxMaterialNesting.
[[noreturn]] void FailMaterialNesting(size_t number);
// An index as the lists store it; shown is the token as written (a face
// label keeps its colon). Inline: every list entry passes here.
inline size_t CheckListIndex(int32_t index, std::string_view shown) {
  if (index < 0 || index > MaxListIndex) FailListIndex(index, shown);
  return static_cast<size_t>(index);
}
// The index that the next token holds, and that token.
inline std::pair<size_t, std::string_view> NextListIndex(TTokenStream& stream) {
  const std::string_view token = stream.NextToken();
  return {CheckListIndex(ReadInteger(token), token), token};
}

// The entry at index, the list lengthened with zero entries to reach it;
// the new entries are taken from the stream's budget (take: the lists' or the
// materials'). shown is the index's token as written.
template <class T>
T& EntryAt(TTokenStream& stream, std::vector<T>& entries, size_t index, std::string_view shown,
           bool (TTokenStream::*take)(size_t) = &TTokenStream::TakeListEntries) {
  if (entries.size() <= index) {
    if (!(stream.*take)(index + 1 - entries.size())) FailListBudget(shown);
    entries.resize(index + 1);
  }
  return entries[index];
}

// ---------------------------------------------------------------------------
// Reading by field table. targets are the objects a value goes to: the block
// itself, then the blocks it lies inside (a sub-material's materials); parts,
// blocks and list entries go to the first alone.

template <class Block>
void ReadFields(TTokenStream& stream, std::span<Block* const> targets);

template <class>
inline constexpr bool kNoReader = false;

// Reads field I's value; sub is the matrix row or the map kind its keyword named.
template <class Block, size_t I>
void ReadFieldValue(TTokenStream& stream, std::span<Block* const> targets, int sub) {
  constexpr const auto& field = FieldAt<Block, I>();
  constexpr auto member = field.member;
  using Member = std::remove_cvref_t<decltype(targets.front()->*member)>;
  Block& first = *targets.front();
  const auto setAll = [&](auto value) {
    for (size_t t = 1; t < targets.size(); ++t) targets[t]->*member = value;
    first.*member = std::move(value);
  };
  if constexpr (field.value == TASEValue::Quoted) {
    setAll(ReadQuoted(stream));
  } else if constexpr (field.value == TASEValue::Token) {
    setAll(NextString(stream));
  } else if constexpr (field.value == TASEValue::Integer) {
    setAll(NextInteger(stream));
  } else if constexpr (field.value == TASEValue::Real) {
    setAll(NextReal(stream));
  } else if constexpr (field.value == TASEValue::Flag) {
    setAll(NextFlag(stream));
  } else if constexpr (field.value == TASEValue::Vector) {
    setAll(NextVector3(stream));
  } else if constexpr (field.value == TASEValue::Color) {
    // Read whole before any target changes; the alpha is 1 from the start.
    TColorRGBA color{0.0f, 0.0f, 0.0f, 1.0f};
    color.r = NextReal(stream);
    color.g = NextReal(stream);
    color.b = NextReal(stream);
    setAll(color);
  } else if constexpr (field.value == TASEValue::Rows) {
    // The file's row r is elements r, 4 + r, 8 + r and 12 + r; the fourth
    // row holds the translation, so its last element is 1.
    const TVector3 row = NextVector3(stream);
    const size_t r = static_cast<size_t>(sub);
    for (Block* target : targets) {
      TMatrix& matrix = target->*member;
      matrix[r] = row.x;
      matrix[4 + r] = row.y;
      matrix[8 + r] = row.z;
      matrix[12 + r] = r == 3 ? 1.0f : 0.0f;
    }
  } else if constexpr (field.value == TASEValue::Block || field.value == TASEValue::Lists ||
                       field.value == TASEValue::Part) {
    ReadPart(first.*member, stream);
  } else if constexpr (field.value == TASEValue::Numbered) {
    const std::string_view token = stream.NextToken();
    const size_t number = static_cast<size_t>(ReadMaterialNumber(token));
    ReadPart(EntryAt(stream, first.*member, number, token, &TTokenStream::TakeMaterialEntries), stream);
  } else if constexpr (field.value == TASEValue::Nested) {
    static_assert(std::is_same_v<Member, std::vector<std::unique_ptr<Block>>>);
    const std::optional<size_t> number = NextSubMaterialNumber(stream);
    if (!number) return;
    if (targets.size() >= MaxMaterialNesting) FailMaterialNesting(*number);
    auto& slot =
        EntryAt(stream, first.*member, *number, std::to_string(*number), &TTokenStream::TakeMaterialEntries);
    slot = std::make_unique<Block>();
    std::vector<Block*> inner{slot.get()};
    inner.insert(inner.end(), targets.begin(), targets.end());
    ReadFields<Block>(stream, std::span<Block* const>(inner));
  } else if constexpr (field.value == TASEValue::Maps) {
    // The new map takes its slot before it parses, so that a failure inside
    // it leaves the half-read map in the document; the blocks outside get
    // their copies of it, also of a half-read one.
    const size_t kind = static_cast<size_t>(sub);
    auto& slot = (first.*member)[kind];
    using Map = typename std::remove_cvref_t<decltype(slot)>::element_type;
    slot = std::make_unique<Map>();
    const auto copyOutwards = [&] {
      for (size_t t = 1; t < targets.size(); ++t) (targets[t]->*member)[kind] = std::make_unique<Map>(*slot);
    };
    try {
      slot->Parse(stream);
    } catch (...) {
      copyOutwards();
      throw;
    }
    copyOutwards();
  } else if constexpr (field.value == TASEValue::Indexed) {
    const auto [index, token] = NextListIndex(stream);
    const auto value = [&] {
      if constexpr (std::is_same_v<typename Member::value_type, TASETriple>) {
        return NextTriple(stream);
      } else {
        return NextVector3(stream);
      }
    }();
    EntryAt(stream, first.*member, index, token) = value;
  } else {
    static_assert(kNoReader<Member>, "this kind of field has a reader of its own");
  }
}

// The keyword lookup of a block's table, built once: each keyword's field
// and the row or kind it names.
template <class Block>
class TFieldDispatch {
 public:
  static const TFieldDispatch& Get() {
    // Named as the other keyword tables: built once, then only read.
    static const TFieldDispatch keywords;
    return keywords;
  }
  int Find(std::string_view token) const { return keywords_.Find(token); }
  const TKeywordTable& Keywords() const { return keywords_; }
  int Count() const { return static_cast<int>(names_.size()); }
  std::string_view Keyword(int id) const { return names_[static_cast<size_t>(id)]; }
  void Read(int id, TTokenStream& stream, std::span<Block* const> targets) const {
    const TEntry& entry = entries_[static_cast<size_t>(id)];
    entry.read(stream, targets, entry.sub);
  }
  void Read(int id, TTokenStream& stream, Block& block) const {
    Block* const targets[] = {&block};
    Read(id, stream, targets);
  }

 private:
  struct TEntry {
    void (*read)(TTokenStream&, std::span<Block* const>, int);
    int sub;
  };

  TFieldDispatch() : TFieldDispatch(Collect()) {}
  explicit TFieldDispatch(std::pair<std::vector<std::string>, std::vector<TEntry>> collected)
      : names_(collected.first), keywords_(collected.first), entries_(std::move(collected.second)) {}

  static std::pair<std::vector<std::string>, std::vector<TEntry>> Collect() {
    std::vector<std::string> keywords;
    std::vector<TEntry> entries;
    ForEachFieldIndex<Block>([&](auto i) {
      constexpr size_t I = decltype(i)::value;
      constexpr const auto& field = FieldAt<Block, I>();
      const auto add = [&](std::string keyword, int sub) {
        keywords.push_back(std::move(keyword));
        entries.push_back({&ReadFieldValue<Block, I>, sub});
      };
      if constexpr (field.value == TASEValue::Rows) {
        for (int row = 0; row < 4; ++row) add(std::string(field.keyword) + static_cast<char>('0' + row), row);
      } else if constexpr (field.value == TASEValue::Maps) {
        for (const TASEMapKindEntry& kind : ASEMapKinds) add(std::string(kind.keyword), kind.kind);
      } else if constexpr (!field.keyword.empty()) {
        add(std::string(field.keyword), 0);
      }
    });
    return {std::move(keywords), std::move(entries)};
  }

  std::vector<std::string> names_;  // by id, as the table spells them
  TKeywordTable keywords_;
  std::vector<TEntry> entries_;  // by id
};

template <class Block>
constexpr bool HasKeywordFields() {
  bool any = false;
  ForEachFieldIndex<Block>([&](auto i) {
    constexpr const auto& field = FieldAt<Block, decltype(i)::value>();
    any = any || !field.keyword.empty() || field.value == TASEValue::Maps;
  });
  return any;
}

// The fields without a keyword, in table order, each after its label in a
// labelled table.
template <class Block>
void ReadInPlaceFields(TTokenStream& stream, std::span<Block* const> targets) {
  ForEachFieldIndex<Block>([&](auto i) {
    constexpr size_t I = decltype(i)::value;
    constexpr const auto& field = FieldAt<Block, I>();
    if constexpr (field.keyword.empty() && field.value != TASEValue::Maps) {
      if constexpr (requires { TASEFields<Block>::Labelled; }) stream.NextToken();
      ReadFieldValue<Block, I>(stream, targets, 0);
    }
  });
}

// The whole block: the fields read in place, then the block of keywords (a
// strict list when the table names an invalid-token message).
template <class Block>
void ReadFields(TTokenStream& stream, std::span<Block* const> targets) {
  ReadInPlaceFields<Block>(stream, targets);
  if constexpr (requires { TASEFields<Block>::InvalidToken; }) {
    static_assert(std::tuple_size_v<decltype(TASEFields<Block>::Fields)> == 1);
    ReadStrictList(stream, FieldAt<Block, 0>().keyword, TASEFields<Block>::InvalidToken,
                   [&] { ReadFieldValue<Block, 0>(stream, targets, 0); });
  } else if constexpr (HasKeywordFields<Block>()) {
    const TFieldDispatch<Block>& dispatch = TFieldDispatch<Block>::Get();
    ReadKeywordBlock(stream, dispatch.Keywords(), [&](int id) { dispatch.Read(id, stream, targets); });
  }
}

template <class Block>
void ReadFields(TTokenStream& stream, Block& block) {
  Block* const targets[] = {&block};
  ReadFields<Block>(stream, std::span<Block* const>(targets));
}

}  // namespace halvane::ase_reading
