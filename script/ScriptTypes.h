// Type flags of the script language and TTypes, the list of flags that is both a function's parameter pattern
// and the type list of a call's arguments, with the rules that match arguments against patterns. Used by
// values, expressions, functions, the compiler and host declarations.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvane {

// The numbers are part of the language: the built-in Type returns them and the words INTEGER, FLOAT, STRING
// and BOOLEAN evaluate to them.
inline constexpr int VOID = 1;
inline constexpr int BOOLEAN = 2;
inline constexpr int INTEGER = 4;
inline constexpr int FLOAT = 8;
inline constexpr int STRING = 16;
inline constexpr int VAR = 32;
inline constexpr int ARRAY = 64;
inline constexpr int FUNC = 128;
inline constexpr int OPEN = 256;
// Unions that only declarations name.
inline constexpr int MULT = INTEGER | FLOAT;
inline constexpr int ADD = INTEGER | FLOAT | STRING;
inline constexpr int ALL = VOID | BOOLEAN | INTEGER | FLOAT | STRING;

inline constexpr int BasicMask = 31;      // VOID..STRING
inline constexpr int ValueMask = 30;      // BOOLEAN..STRING
inline constexpr int ModifierMask = 224;  // VAR, ARRAY, FUNC

// "ARRAY VAR FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN OPEN", each part only when its flag is set.
std::string TypeName(int flags);

// Does a parameter accept an argument: a shared basic flag, and every modifier of the parameter present in
// the argument (OPEN and the argument's extra modifiers do not matter).
inline bool Matches(int param, int arg) {
  return (param & arg & BasicMask) != 0 && (param & ModifierMask & ~arg) == 0;
}

// May a defined variable of these flags take a value of these flags: the same array-ness and a shared value
// flag.
inline bool AssignCompatible(int variableFlags, int valueFlags) {
  return ((variableFlags ^ valueFlags) & ARRAY) == 0 && (variableFlags & valueFlags & ValueMask) != 0;
}

class TTypes {
 public:
  TTypes();                                  // empty, capacity 3
  explicit TTypes(int count);                // `count` entries of 0 to be filled with SetItem
  TTypes(std::initializer_list<int> flags);  // one entry per flag, in order: TTypes{STRING, ADD | OPEN}
  explicit TTypes(std::span<const int> flags);
  TTypes(const TTypes& source) = default;
  TTypes& operator=(const TTypes& source) = default;

  int Count() const { return count_; }
  int Capacity() const { return static_cast<int>(items_.size()); }
  std::span<const int> Items() const { return {items_.data(), static_cast<size_t>(count_)}; }

  void Add(int flags);
  int GetItem(int index) const;        // VOID outside 0..Count-1
  void SetItem(int index, int flags);  // ignored outside 0..Count-1
  std::string AsText() const;          // "(STRING, INTEGER/FLOAT/STRING OPEN)"

  // Matches the arguments' flags against this pattern, filling `effective` (one slot per argument) with each
  // argument's flags restricted to the basic flags and the modifiers its parameter has. Raises ERTE with the
  // first problem found.
  void CheckArgs(std::string_view functionName, std::span<const int> args, std::span<int> effective) const;
  // The same test for one of several patterns: yes or no, nothing raised. `effective` is filled on a yes.
  bool Fits(std::span<const int> args, std::span<int> effective) const;

 private:
  std::vector<int> items_;  // Capacity() slots, the first count_ in use
  int count_ = 0;
};

}  // namespace halvane
