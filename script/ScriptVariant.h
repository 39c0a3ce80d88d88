// Variant, the value of everything in a script: empty, Boolean, Integer, Float, String and arrays of the four
// value kinds with any number of dimensions, plus the further kinds a host may store. Copies are values (an
// array or a long string is shared until one side changes it). Used by expressions, functions, built-ins and
// hosts.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptTypes.h"

namespace halvane {

class TVariantArray;

// The kinds in the order of Variant's storage.
enum class TVarKind : uint8_t {
  Empty,
  Null,
  Boolean,
  Byte,
  SmallInt,  // 16-bit integer
  Integer,   // 32-bit integer
  Single,
  Double,
  Currency,  // fixed point, ten-thousandths
  Date,      // days since 30 December 1899
  String,
  Array,  // String and Array, the kinds that own storage, come last
};

class Variant {
 public:
  Variant() noexcept {}
  Variant(bool value) noexcept : kind_(TVarKind::Boolean), bits_(value) {}
  Variant(int32_t value) noexcept : kind_(TVarKind::Integer), bits_(static_cast<uint32_t>(value)) {}
  Variant(double value) noexcept : kind_(TVarKind::Double), bits_(std::bit_cast<uint64_t>(value)) {}
  Variant(std::string value) : kind_(TVarKind::String) { InitString(std::move(value)); }
  Variant(std::string_view value) : Variant(std::string(value)) {}
  Variant(const char* value) : Variant(std::string(value)) {}
  explicit Variant(TVariantArray array);
  // Anything else would pick a surprising kind (a long double as a Boolean); convert explicitly instead.
  template <class T>
  Variant(T) = delete;

  Variant(const Variant& other) {
    if (other.OwnsStorage()) {
      CopyFrom(other);
    } else {
      bits_ = other.bits_;
      kind_ = other.kind_;
    }
  }
  Variant(Variant&& other) noexcept {
    if (other.OwnsStorage()) {
      MoveFrom(std::move(other));
    } else {
      bits_ = other.bits_;
      kind_ = other.kind_;
    }
  }
  // Values without storage of their own are copied in place: expressions copy them all the time.
  Variant& operator=(const Variant& other) {
    if (std::max(kind_, other.kind_) >= TVarKind::String) return AssignHeavy(other);
    bits_ = other.bits_;
    kind_ = other.kind_;
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (std::max(kind_, other.kind_) >= TVarKind::String) return MoveHeavy(std::move(other));
    bits_ = other.bits_;
    kind_ = other.kind_;
    return *this;
  }
  ~Variant() {
    if (OwnsStorage()) Destroy();
  }

  static Variant Null() { return Variant(TVarKind::Null); }
  static Variant Byte(uint8_t value);
  static Variant SmallInt(int16_t value);
  static Variant Single(float value);
  static Variant Currency(int64_t tenThousandths);
  static Variant Date(double days);

  TVarKind Kind() const { return kind_; }
  // The word that holds a value of a kind without storage (zero for the kinds without a value): with the
  // kind, what tells such values apart exactly, 0.0 from -0.0 and one NaN from another.
  uint64_t WordBits() const {
    assert(!OwnsStorage());
    return bits_;
  }
  // A String or an Array, the kinds that own storage. They are the last kinds, so one comparison tells them
  // from the rest.
  bool OwnsStorage() const { return kind_ >= TVarKind::String; }
  // An Array or a long String: storage that copies share, which a copy kept anywhere keeps alive.
  bool HoldsSharedBlock() const { return kind_ == TVarKind::Array || (kind_ == TVarKind::String && shared_); }
  bool IsEmpty() const { return kind_ == TVarKind::Empty; }
  void Clear() noexcept {
    if (OwnsStorage()) Destroy();
    kind_ = TVarKind::Empty;
  }

  // Exact-kind accessors; another kind raises "Invalid variant type conversion". For the coercions a script
  // expects use VariantToInteger and its siblings.
  bool AsBoolean() const { return Checked(TVarKind::Boolean).BooleanBits(); }
  int32_t AsInteger() const { return Checked(TVarKind::Integer).IntegerBits(); }
  double AsFloat() const { return Checked(TVarKind::Double).RealBits(); }
  const std::string& AsString() const { return Checked(TVarKind::String).StringRef(); }
  // The string for changing it in place, with the amortised growth of std::string; it is copied first when
  // another Variant shares it. The caller keeps it within MaxStringLength.
  std::string& MutableString();
  // Appends to this String in place: a short one where it is while it stays short, else as MutableString.
  void AppendString(std::string_view tail);
  // Whether this String shares its characters with `other` (a String too).
  bool SharesString(const Variant& other) const { return shared_ && other.shared_ && h_ == other.h_; }
  const TVariantArray& AsArray() const { return *Checked(TVarKind::Array).a_; }
  // The array for changing it; it is copied first when another Variant shares it.
  TVariantArray& MutableArray();
  // Whether this is an Array whose elements another Variant shares, so that changing it would copy them.
  bool SharesArray() const { return kind_ == TVarKind::Array && a_.use_count() > 1; }
  // MutableArray for an Array that SharesArray has found unshared: nothing to copy or check.
  TVariantArray& UnsharedArray() {
    assert(kind_ == TVarKind::Array && !SharesArray());
    return *a_;
  }

  // Makes this a Float, writing the number straight into place: a number computed in extended precision
  // is rounded into the Variant's own memory.
  void SetFloat(double value) noexcept {
    if (OwnsStorage()) Destroy();
    kind_ = TVarKind::Double;
    std::memcpy(&bits_, &value, sizeof value);
  }

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  explicit Variant(TVarKind kind) noexcept : kind_(kind) {}
  Variant(TVarKind kind, uint64_t bits) noexcept : kind_(kind), bits_(bits) {}
  // The kinds without storage of their own, read from the word that holds them.
  bool BooleanBits() const { return bits_ != 0; }
  uint8_t ByteBits() const { return static_cast<uint8_t>(bits_); }
  int16_t SmallIntBits() const { return static_cast<int16_t>(static_cast<uint16_t>(bits_)); }
  int32_t IntegerBits() const { return static_cast<int32_t>(static_cast<uint32_t>(bits_)); }
  float SingleBits() const { return std::bit_cast<float>(static_cast<uint32_t>(bits_)); }
  double RealBits() const { return std::bit_cast<double>(bits_); }  // Double and Date
  int64_t CurrencyBits() const { return static_cast<int64_t>(bits_); }

  // A long string lives in a block of its own that copies share, counted by holder (the script runs on one
  // thread); a short one is kept in place, where copying it costs no allocation.
  struct TSharedString {
    uint32_t refs;
    std::string text;
  };
  static constexpr size_t kInlineStringLength = 15;

  const std::string& StringRef() const { return shared_ ? h_->text : s_; }
  void InitString(std::string&& value);
  const Variant& Checked(TVarKind kind) const {
    if (kind_ != kind) RaiseConversion();
    return *this;
  }
  void Destroy() noexcept;
  void CopyFrom(const Variant& other);
  void MoveFrom(Variant&& other) noexcept;
  Variant& AssignHeavy(const Variant& other);
  Variant& MoveHeavy(Variant&& other) noexcept;
  [[noreturn]] static void RaiseConversion();

  friend int32_t VariantToInteger(const Variant& value);
  friend long double VariantToFloat(const Variant& value);
  friend bool VariantToBoolean(const Variant& value);

  TVarKind kind_ = TVarKind::Empty;
  bool shared_ = false;  // a String held in a TSharedString
  union {
    // The value of every kind that String and Array are not, in one word that is always written and read
    // whole: a narrow store followed by a copy's full-width load would stall the processor's store
    // forwarding, and expressions copy values all the time. Zero for the kinds without a value.
    uint64_t bits_ = 0;
    std::string s_;
    TSharedString* h_;
    std::shared_ptr<TVariantArray> a_;
  };
};

// An array value: one kind of element (BOOLEAN, INTEGER, FLOAT or STRING), one or more dimensions with the
// bounds 0..size-1, the elements in one block with the first index varying fastest.
class TVariantArray {
 public:
  // Raises "Error creating variant array" for a negative size, more than 64 dimensions or more elements than
  // the engine allows in one array (64 Mi); any element flag but the four raises "Invalid variant operation".
  TVariantArray(int elementFlag, std::span<const int> sizes);

  int ElementFlag() const { return elementFlag_; }
  int DimCount() const { return static_cast<int>(sizes_.size()); }
  int HighBound(int dimension) const { return sizes_[dimension] - 1; }  // dimension counts from 0
  size_t ElementCount() const { return count_; }

  // Element n of the block (n < ElementCount()).
  Variant Element(size_t n) const;
  // Stores `value` converted to the element kind. The characters of a String array's elements may come to
  // 64 Mi in all: one long String in every element would otherwise take its length times the elements in
  // memory. Beyond that, "Out of memory", and the element keeps its value.
  void SetElement(size_t n, const Variant& value);
  // The element n of an array of that kind, read and written as the number or truth value itself.
  int32_t IntegerAt(size_t n) const { return integers_[n]; }
  double FloatAt(size_t n) const { return floats_[n]; }
  bool BooleanAt(size_t n) const { return booleans_[n] != 0; }
  void SetIntegerAt(size_t n, int32_t value) { integers_[n] = value; }
  void SetFloatAt(size_t n, double value) { floats_[n] = value; }
  void SetBooleanAt(size_t n, bool value) { booleans_[n] = value; }
  // The element n of a String array, read in place and grown at its end (within the array's characters, as
  // SetElement); the caller keeps it within MaxStringLength.
  const std::string& StringAt(size_t n) const { return strings_[n]; }
  void AppendStringAt(size_t n, std::string_view tail);
  // Gives the last dimension `size` elements, keeping those that remain; the new ones are empty-initialised.
  void ResizeLast(int size);

  friend bool operator==(const TVariantArray& a, const TVariantArray& b) = default;

 private:
  void Allocate();
  // Raises "Out of memory" when the elements' characters would come to more than the limit with `removed`
  // of them replaced by `added`.
  void CheckCharacters(size_t removed, size_t added) const;

  int elementFlag_;
  std::vector<int> sizes_;
  size_t count_ = 0;
  // Only the vector of the element kind is used.
  std::vector<uint8_t> booleans_;
  std::vector<int32_t> integers_;
  std::vector<double> floats_;
  std::vector<std::string> strings_;
  size_t characters_ = 0;  // of all strings_
};

// The flags of a value: one basic flag, ARRAY beside the element's for the four array kinds, VOID for every
// kind a script does not know (null, date). Every call checks its result with it, so it is inline.
inline int TypeOfValue(const Variant& value) {
  // By kind, in TVarKind's order.
  static constexpr int kFlags[] = {VOID,  VOID,  BOOLEAN, INTEGER, INTEGER, INTEGER,
                                   FLOAT, FLOAT, FLOAT,   VOID,    STRING};
  if (value.Kind() == TVarKind::Array) return ARRAY | value.AsArray().ElementFlag();
  return kFlags[static_cast<int>(value.Kind())];
}

// Coercions by the OLE Automation rules. To integer: floats rounded to nearest with ties to even, strings
// that hold a number, true as -1; a value that cannot be converted raises "Invalid variant type conversion".
int32_t VariantToInteger(const Variant& value);
long double VariantToFloat(const Variant& value);
bool VariantToBoolean(const Variant& value);

inline constexpr const char* SInvalidConversion = "Invalid variant type conversion";
inline constexpr const char* SInvalidOperation = "Invalid variant operation";
inline constexpr const char* SArrayCreateError = "Error creating variant array";

// The longest String a script may make, in characters: far beyond any console text, so that a loop that
// keeps doubling a string fails with this message instead of exhausting the memory.
inline constexpr size_t MaxStringLength = size_t{1} << 20;
inline constexpr const char* SStringTooLong = "String longer than 1048576 characters";

// The one test of that limit, made by everything that makes a String: raises SStringTooLong for a String of
// `length` characters beyond it. Asked before the memory is taken wherever the length is known by then.
inline void CheckStringLength(size_t length) {
  if (length > MaxStringLength) throw std::runtime_error(SStringTooLong);
}

// Appends text copied from a pattern (format's, formatdatetime's), which may be as long as any String.
inline void AppendWithinLimit(std::string& out, std::string_view text) {
  CheckStringLength(out.size() + text.size());
  out.append(text);
}

}  // namespace halvane
