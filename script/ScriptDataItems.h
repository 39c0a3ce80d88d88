// The data items a script's text can name, constants and variables, and their table: the host's predefined
// items first, then the constants and variables the compiler made for the script, in that order, found by
// name through a hash index. The script component owns one table and hands it to the compiler, which needs
// nothing else of the component.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptVariant.h"

namespace halvane {

// A named slot holding a value. The script component owns every item.
class TDataItem {
 public:
  explicit TDataItem(std::string_view name);  // the name is kept in upper case
  virtual ~TDataItem() = default;
  TDataItem(const TDataItem&) = delete;
  TDataItem& operator=(const TDataItem&) = delete;

  virtual void SetValue(const Variant& value);
  virtual void Clear();

  std::string Name;
  int TypeFlags = VOID;
  bool Predefined = false;  // supplied by a host: survives recompiling and is not reset by a run
  Variant Value;
};

class TConstant : public TDataItem {
 public:
  TConstant(std::string_view name, const Variant& value);
  void SetValue(const Variant& value) override;  // the flags of the value, without VAR
};

// Holds nothing (VAR VOID) until its first assignment.
class TVariable : public TDataItem {
 public:
  explicit TVariable(std::string_view name);
  void SetValue(const Variant& value) override;  // the flags of the value plus VAR
  void Clear() override;
};

class TDataItems {
 public:
  // The first item of the name (upper case, as items keep their names), or null.
  TDataItem* Find(std::string_view name) const;
  // Appends an item the table owns.
  TDataItem& Add(std::unique_ptr<TDataItem> item);
  // Appends an item somebody else owns, such as a host's predefined item.
  void AddBorrowed(TDataItem* item);
  // Drops the borrowed items, keeping the owned ones in their order.
  void RemoveBorrowed();
  void Clear();

  const std::vector<TDataItem*>& Items() const { return items_; }

 private:
  // One place of the index: an item with its name's hash, or none. Open addressing keeps a name's lookup to
  // a probe or two with no allocation per item; a name is compared only where its hash matches.
  struct TSlot {
    size_t Hash = 0;
    TDataItem* Item = nullptr;
  };

  void Index(TDataItem* item);
  // The place of the slot holding the first item of the name, or of the empty slot where it would go.
  size_t SlotOf(std::string_view name, size_t hash) const;
  void Rebuild(size_t capacity);

  std::vector<TDataItem*> items_;  // lookup order
  std::vector<std::unique_ptr<TDataItem>> owned_;
  size_t borrowed_ = 0;
  std::vector<TSlot> slots_;  // a power of two in size, at most half full
};

}  // namespace halvane
