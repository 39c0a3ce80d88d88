// The data items a script's text can name: the host's predefined items first, then the constants and
// variables the compiler made for the script, in that order, found by name through a hash index. The script
// component owns one table and hands it to the compiler, which needs nothing else of the component.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/ScriptExpressions.h"

namespace halvane {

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
  void Index(TDataItem* item);

  std::vector<TDataItem*> items_;  // lookup order
  std::vector<std::unique_ptr<TDataItem>> owned_;
  // Keys view the items' names, which stay as they are while an item lives.
  std::unordered_map<std::string_view, TDataItem*> byName_;
};

}  // namespace halvane
