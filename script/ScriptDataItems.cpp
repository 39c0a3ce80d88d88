#include "script/ScriptDataItems.h"

namespace halvane {

TDataItem* TDataItems::Find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void TDataItems::Index(TDataItem* item) {
  items_.push_back(item);
  byName_.emplace(item->Name, item);  // an earlier item of the name stays the one found
}

TDataItem& TDataItems::Add(std::unique_ptr<TDataItem> item) {
  Index(item.get());
  owned_.push_back(std::move(item));
  return *owned_.back();
}

void TDataItems::AddBorrowed(TDataItem* item) {
  Index(item);
}

void TDataItems::RemoveBorrowed() {
  items_.clear();
  byName_.clear();
  for (const auto& item : owned_) Index(item.get());
}

void TDataItems::Clear() {
  byName_.clear();
  items_.clear();
  owned_.clear();
}

}  // namespace halvane
