/*
 * Keeps named values in the order they were added and finds them through an open-addressed hash
 * index. Add and AddBorrowed both go through Index, which appends the item and enters its name;
 * only Add also takes ownership. Growing the index and dropping borrowed items both replay Index
 * over the remaining items in order, so the first item of a name stays the one found.
 */
#include "script/ScriptDataItems.h"

#include <functional>

#include "math/TextCase.h"

namespace halvane {

TDataItem::TDataItem(std::string_view name) : Name(UpperCase(name)) {}

void TDataItem::SetValue(const Variant&) {}

// A TConstant does not override this, so clearing it leaves its value in place.
void TDataItem::Clear() {}

TConstant::TConstant(std::string_view name, const Variant& value) : TDataItem(name) {
  TConstant::SetValue(value);
}

void TConstant::SetValue(const Variant& value) {
  TypeFlags = TypeOfValue(value);
  Value = value;
}

TVariable::TVariable(std::string_view name) : TDataItem(name) {
  TypeFlags = VAR | VOID;
}

// A copy into the value held before reuses its storage: a String variable assigned in a loop keeps its
// buffer.
void TVariable::SetValue(const Variant& value) {
  TypeFlags = TypeOfValue(value) | VAR;
  Value = value;
}

void TVariable::Clear() {
  Value.Clear();
  TypeFlags = VAR | VOID;
}

namespace {

size_t HashOf(std::string_view name) {
  return std::hash<std::string_view>()(name);
}

}  // namespace

size_t TDataItems::SlotOf(std::string_view name, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  // The loop ends because at least half the slots are empty; the mask needs a power-of-two size,
  // and slots_ must not be empty.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = slots_[i];
    if (!slot.Item || (slot.Hash == hash && slot.Item->Name == name)) return i;
  }
}

TDataItem* TDataItems::Find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  return slots_[SlotOf(name, HashOf(name))].Item;
}

void TDataItems::Rebuild(size_t capacity) {
  slots_.assign(capacity, TSlot());
  const std::vector<TDataItem*> items = std::move(items_);
  items_.clear();
  for (TDataItem* item : items) Index(item);
}

void TDataItems::Index(TDataItem* item) {
  // With 16 slots the ninth item gives 2 * 9 = 18 > 16, so the table grows to 32 first.
  if (2 * (items_.size() + 1) > slots_.size()) {
    Rebuild(slots_.empty() ? 16 : 2 * slots_.size());
  }
  items_.push_back(item);
  const size_t hash = HashOf(item->Name);
  TSlot& slot = slots_[SlotOf(item->Name, hash)];
  if (!slot.Item) slot = {hash, item};  // an earlier item of the name stays the one found
}

TDataItem& TDataItems::Add(std::unique_ptr<TDataItem> item) {
  Index(item.get());
  owned_.push_back(std::move(item));
  return *owned_.back();
}

void TDataItems::AddBorrowed(TDataItem* item) {
  Index(item);
  ++borrowed_;
}

void TDataItems::RemoveBorrowed() {
  if (borrowed_ == 0) return;
  borrowed_ = 0;
  items_.clear();
  slots_.clear();
  // An owned item hidden by a borrowed one of the same name is found from here on.
  for (const auto& item : owned_) Index(item.get());
}

void TDataItems::Clear() {
  items_.clear();
  owned_.clear();
  slots_.clear();
  borrowed_ = 0;
}

}  // namespace halvane
