/*
 * Checks how items are found by name when some stay with the caller and others belong to the list.
 * AddBorrowed takes a pointer to an item the test keeps, Add takes over a unique_ptr, and both
 * append to one ordered list in which the earliest item of a name wins. RemoveBorrowed then
 * uncovers the script's own items.
 */
#include "script/ScriptDataItems.h"

#include <gtest/gtest.h>

#include <string>

namespace halvane::test {
namespace {

TEST(ScriptDataItems, TheFirstItemOfANameIsFoundUntilItGoes) {
  TVariable predefined("n");
  TDataItems items;
  items.AddBorrowed(&predefined);
  TDataItem& constant = items.Add(std::make_unique<TConstant>("N", Variant(1)));
  TDataItem& other = items.Add(std::make_unique<TVariable>("x"));
  EXPECT_EQ(items.Find("N"), &predefined);
  EXPECT_EQ(items.Find("X"), &other);
  EXPECT_EQ(items.Find("x"), nullptr);  // names are kept, and looked up, in upper case
  EXPECT_EQ(items.Find("Y"), nullptr);
  items.RemoveBorrowed();
  EXPECT_EQ(items.Find("N"), &constant);
  ASSERT_EQ(items.Items().size(), 2u);
  EXPECT_EQ(items.Items()[0], &constant);
  EXPECT_EQ(items.Items()[1], &other);
  items.Clear();
  EXPECT_TRUE(items.Items().empty());
  EXPECT_EQ(items.Find("X"), nullptr);
}

TEST(ScriptDataItems, ManyNamesEachFindTheirOwnItem) {
  TVariable predefined("V5");
  TDataItems items;
  items.AddBorrowed(&predefined);
  for (int i = 0; i < 100000; ++i) items.Add(std::make_unique<TVariable>("V" + std::to_string(i)));
  // The index grew many times; the predefined item still hides the script's own of its name.
  EXPECT_EQ(items.Find("V5"), &predefined);
  for (int i = 6; i < 100000; i += 997) {
    const TDataItem* item = items.Find("V" + std::to_string(i));
    ASSERT_NE(item, nullptr);
    // The borrowed item holds index 0, so V6 sits at index 7. The loop starts at 6 and so passes
    // over the hidden V5.
    EXPECT_EQ(item, items.Items()[i + 1]);
  }
  EXPECT_EQ(items.Find("V100000"), nullptr);
  items.RemoveBorrowed();
  EXPECT_EQ(items.Find("V5"), items.Items()[5]);
  EXPECT_EQ(items.Find("V5")->Name, "V5");
}

}  // namespace
}  // namespace halvane::test
