// Variant, the value of everything in a script: empty, Boolean, Integer, Float, String and arrays of the four
// value kinds with any number of dimensions, plus the further kinds a host may store. Copies are values (an
// array is shared until one side changes it). Used by expressions, functions, built-ins and hosts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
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
  Array,
};

class Variant {
 public:
  Variant() = default;
  Variant(bool value) : data_(value) {}
  Variant(int32_t value) : data_(value) {}
  Variant(double value) : data_(value) {}
  Variant(std::string value) : data_(std::move(value)) {}
  Variant(std::string_view value) : data_(std::string(value)) {}
  Variant(const char* value) : data_(std::string(value)) {}
  explicit Variant(TVariantArray array);
  // Anything else would pick a surprising kind (a long double as a Boolean); convert explicitly instead.
  template <class T>
  Variant(T) = delete;

  static Variant Null() { return Variant(NullValue{}); }
  static Variant Byte(uint8_t value) { return Variant(value); }
  static Variant SmallInt(int16_t value) { return Variant(value); }
  static Variant Single(float value) { return Variant(value); }
  static Variant Currency(int64_t tenThousandths) { return Variant(CurrencyValue{tenThousandths}); }
  static Variant Date(double days) { return Variant(DateValue{days}); }

  TVarKind Kind() const { return static_cast<TVarKind>(data_.index()); }
  bool IsEmpty() const { return Kind() == TVarKind::Empty; }
  void Clear() { data_ = std::monostate{}; }

  // Exact-kind accessors; another kind raises "Invalid variant type conversion". For the coercions a script
  // expects use VariantToInteger and its siblings.
  bool AsBoolean() const { return Get<bool>(); }
  int32_t AsInteger() const { return Get<int32_t>(); }
  double AsFloat() const { return Get<double>(); }
  const std::string& AsString() const { return Get<std::string>(); }
  const TVariantArray& AsArray() const { return *Get<std::shared_ptr<TVariantArray>>(); }
  // The array for changing it; it is copied first when another Variant shares it.
  TVariantArray& MutableArray();

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  struct NullValue {
    bool operator==(const NullValue&) const = default;
  };
  struct CurrencyValue {
    int64_t TenThousandths;
    bool operator==(const CurrencyValue&) const = default;
  };
  struct DateValue {
    double Days;
    bool operator==(const DateValue&) const = default;
  };
  using Storage = std::variant<std::monostate, NullValue, bool, uint8_t, int16_t, int32_t, float, double,
                               CurrencyValue, DateValue, std::string, std::shared_ptr<TVariantArray>>;

  explicit Variant(NullValue value) : data_(value) {}
  explicit Variant(uint8_t value) : data_(value) {}
  explicit Variant(int16_t value) : data_(value) {}
  explicit Variant(float value) : data_(value) {}
  explicit Variant(CurrencyValue value) : data_(value) {}
  explicit Variant(DateValue value) : data_(value) {}

  template <class T>
  const T& Get() const {
    if (const T* value = std::get_if<T>(&data_)) return *value;
    RaiseConversion();
  }
  [[noreturn]] static void RaiseConversion();

  friend int TypeOfValue(const Variant& value);
  friend int32_t VariantToInteger(const Variant& value);
  friend long double VariantToFloat(const Variant& value);
  friend bool VariantToBoolean(const Variant& value);

  Storage data_;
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
  // Stores `value` converted to the element kind.
  void SetElement(size_t n, const Variant& value);
  // Gives the last dimension `size` elements, keeping those that remain; the new ones are empty-initialised.
  void ResizeLast(int size);

  friend bool operator==(const TVariantArray& a, const TVariantArray& b) = default;

 private:
  void Allocate();

  int elementFlag_;
  std::vector<int> sizes_;
  size_t count_ = 0;
  // Only the vector of the element kind is used.
  std::vector<uint8_t> booleans_;
  std::vector<int32_t> integers_;
  std::vector<double> floats_;
  std::vector<std::string> strings_;
};

// The flags of a value: one basic flag, ARRAY beside the element's for the four array kinds, VOID for every
// kind a script does not know (null, date).
int TypeOfValue(const Variant& value);

// Coercions by the OLE Automation rules. To integer: floats rounded to nearest with ties to even, strings
// that hold a number, true as -1; a value that cannot be converted raises "Invalid variant type conversion".
int32_t VariantToInteger(const Variant& value);
long double VariantToFloat(const Variant& value);
bool VariantToBoolean(const Variant& value);

inline constexpr const char* SInvalidConversion = "Invalid variant type conversion";
inline constexpr const char* SInvalidOperation = "Invalid variant operation";
inline constexpr const char* SArrayCreateError = "Error creating variant array";

}  // namespace halvane
