/*
 * Turns type flags into readable text and checks a call's argument flags against a parameter
 * pattern. CheckArgs and Fits walk the arguments with one index into the pattern, which moves past
 * a fixed parameter once it is filled and stays on an OPEN one while arguments keep matching it.
 * CheckArgs reports a mismatch by throwing, Fits by returning false.
 */
#include "script/ScriptTypes.h"

#include "script/ScriptExceptions.h"

namespace halvane {

namespace {

// Grows by this many slots when Add finds the list full.
constexpr int kGrowth = 3;

// Modifiers the parameter lacks are dropped: a VAR|INTEGER argument (36) given to an INTEGER
// parameter becomes 36 & 31 = 4, while a VAR|INTEGER parameter keeps the 36.
int Effective(int param, int arg) {
  return arg & (BasicMask | (param & ModifierMask));
}

[[noreturn]] void RaiseExpects(std::string_view functionName, int param, int arg, size_t argNumber) {
  throw ERTE(FillMessage("Function %s expects type %s instead of type %s at argument %d",
                         {functionName, TypeName(param), TypeName(arg), std::to_string(argNumber)}));
}

}  // namespace

std::string TypeName(int flags) {
  std::string name;
  // BOOLEAN comes last although its value is the lowest.
  if (flags & VOID) name += "/VOID";
  if (flags & INTEGER) name += "/INTEGER";
  if (flags & FLOAT) name += "/FLOAT";
  if (flags & STRING) name += "/STRING";
  if (flags & BOOLEAN) name += "/BOOLEAN";
  if (!name.empty()) name.erase(0, 1);
  // Each modifier goes in at the front, so the last one inserted reads first: ARRAY, then VAR,
  // then FUNC.
  if (flags & FUNC) name.insert(0, "FUNC ");
  if (flags & VAR) name.insert(0, "VAR ");
  if (flags & ARRAY) name.insert(0, "ARRAY ");
  if (flags & OPEN) name += " OPEN";
  return name;
}

TTypes::TTypes() : items_(kGrowth, 0) {}

// A zero or negative count gives an empty list that still has kGrowth free slots.
TTypes::TTypes(int count) : items_(count > 0 ? count : kGrowth, 0), count_(count > 0 ? count : 0) {}

TTypes::TTypes(std::initializer_list<int> flags)
    : TTypes(std::span<const int>(flags.begin(), flags.size())) {}

TTypes::TTypes(std::span<const int> flags) : TTypes(static_cast<int>(flags.size())) {
  for (size_t i = 0; i < flags.size(); ++i) SetItem(static_cast<int>(i), flags[i]);
}

void TTypes::Add(int flags) {
  if (count_ == Capacity()) items_.resize(items_.size() + kGrowth, 0);
  items_[count_++] = flags;
}

int TTypes::GetItem(int index) const {
  return index >= 0 && index < count_ ? items_[index] : VOID;
}

void TTypes::SetItem(int index, int flags) {
  if (index >= 0 && index < count_) items_[index] = flags;
}

std::string TTypes::AsText() const {
  std::string text = "(";
  for (int i = 0; i < count_; ++i) {
    if (i > 0) text += ", ";
    text += TypeName(items_[i]);
  }
  return text + ")";
}

// An OPEN parameter gives nothing back: (INTEGER OPEN, INTEGER) fails for a single INTEGER,
// because the OPEN entry takes it and the fixed one stays unfilled.
void TTypes::CheckArgs(std::string_view functionName, std::span<const int> args,
                       std::span<int> effective) const {
  const int n = count_;
  int i = 0;
  for (size_t j = 0; j < args.size(); ++j) {
    if (i >= n) throw ERTE(FillMessage("Too many arguments for function %s!", {functionName}));
    if (Matches(items_[i], args[j])) {
      effective[j] = Effective(items_[i], args[j]);
      if (!(items_[i] & OPEN)) ++i;
      continue;
    }
    if (!(items_[i] & OPEN)) RaiseExpects(functionName, items_[i], args[j], j + 1);
    // An OPEN parameter that does not take this argument: a run of OPEN parameters may be skipped to reach
    // one that does.
    for (;;) {
      ++i;
      // Past the end, the message names the pattern's last parameter as the expected type.
      if (i >= n) RaiseExpects(functionName, items_[n - 1], args[j], j + 1);
      if (Matches(items_[i], args[j])) {
        effective[j] = Effective(items_[i], args[j]);
        if (!(items_[i] & OPEN)) ++i;
        break;
      }
      if (!(items_[i] & OPEN)) RaiseExpects(functionName, items_[i], args[j], j + 1);
    }
  }
  // Parameters left over must all be OPEN, since those accept zero arguments.
  for (int k = i; k < n; ++k) {
    if (!(items_[k] & OPEN)) {
      throw ERTE(FillMessage("Not enough arguments for function %s (%d instead of %d).",
                             {functionName, std::to_string(args.size()), std::to_string(n)}));
    }
  }
}

// A no can leave `effective` partly written, so use it only after a yes.
bool TTypes::Fits(std::span<const int> args, std::span<int> effective) const {
  const int n = count_;
  int i = 0;
  for (size_t j = 0; j < args.size(); ++j) {
    if (i >= n) return false;
    if (!Matches(items_[i], args[j])) {
      // Exactly one OPEN parameter may be skipped here.
      if (!(items_[i] & OPEN)) return false;
      ++i;
      if (i >= n || !Matches(items_[i], args[j])) return false;
    }
    effective[j] = Effective(items_[i], args[j]);
    if (!(items_[i] & OPEN)) ++i;
  }
  for (int k = i; k < n; ++k) {
    if (!(items_[k] & OPEN)) return false;
  }
  return true;
}

}  // namespace halvane
