#include "script/ScriptVariant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "math/DecimalSeparator.h"

namespace halvane {

namespace {

// Keeps one array's allocation within what a script may reasonably ask for: beyond this a typo in a size
// would exhaust the memory instead of failing with a message.
constexpr size_t kMaxArrayElements = size_t{1} << 26;
constexpr int kMaxDimensions = 64;

[[noreturn]] void RaiseCreate() {
  throw std::runtime_error(SArrayCreateError);
}

int32_t RoundToInteger(long double value) {
  const long double rounded = std::nearbyint(value);  // the default rounding mode: ties to even
  if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max())) {
    throw std::runtime_error(SInvalidConversion);
  }
  return static_cast<int32_t>(rounded);
}

// A number written as text: optional blanks, an optional sign, digits with an optional decimal separator (the
// process-wide one) and an optional exponent, optional blanks.
bool ParseNumber(const std::string& text, long double& value) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
  std::string plain;
  bool digits = false, point = false, exponent = false;
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      plain += c;
    } else if (c == DecimalSeparator() && !point && !exponent) {
      point = true;
      plain += '.';
    } else if ((c == 'e' || c == 'E') && digits && !exponent) {
      exponent = true;
      plain += 'e';
      if (i + 1 < end && (text[i + 1] == '+' || text[i + 1] == '-')) plain += text[++i];
      if (i + 1 >= end) return false;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  const auto [rest, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || rest != plain.data() + plain.size()) return false;
  if (negative) value = -value;
  return true;
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

Variant::Variant(TVariantArray array) : data_(std::make_shared<TVariantArray>(std::move(array))) {}

TVariantArray& Variant::MutableArray() {
  auto* shared = std::get_if<std::shared_ptr<TVariantArray>>(&data_);
  if (!shared) RaiseConversion();
  if (shared->use_count() > 1) *shared = std::make_shared<TVariantArray>(**shared);
  return **shared;
}

void Variant::RaiseConversion() {
  throw std::runtime_error(SInvalidConversion);
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.data_.index() != b.data_.index()) return false;
  if (a.Kind() == TVarKind::Array) return a.AsArray() == b.AsArray();
  return a.data_ == b.data_;
}

TVariantArray::TVariantArray(int elementFlag, std::span<const int> sizes)
    : elementFlag_(elementFlag), sizes_(sizes.begin(), sizes.end()) {
  if (elementFlag != BOOLEAN && elementFlag != INTEGER && elementFlag != FLOAT && elementFlag != STRING) {
    throw std::runtime_error(SInvalidOperation);
  }
  if (sizes.empty() || static_cast<int>(sizes.size()) > kMaxDimensions) RaiseCreate();
  Allocate();
}

void TVariantArray::Allocate() {
  size_t count = 1;
  for (int size : sizes_) {
    if (size < 0) RaiseCreate();
    if (size != 0 && count > kMaxArrayElements / static_cast<size_t>(size)) RaiseCreate();
    count *= static_cast<size_t>(size);
  }
  if (count > kMaxArrayElements) RaiseCreate();
  count_ = count;
  switch (elementFlag_) {
    case BOOLEAN:
      booleans_.resize(count);
      break;
    case INTEGER:
      integers_.resize(count);
      break;
    case FLOAT:
      floats_.resize(count);
      break;
    default:
      strings_.resize(count);
      break;
  }
}

Variant TVariantArray::Element(size_t n) const {
  switch (elementFlag_) {
    case BOOLEAN:
      return Variant(booleans_[n] != 0);
    case INTEGER:
      return Variant(integers_[n]);
    case FLOAT:
      return Variant(floats_[n]);
    default:
      return Variant(strings_[n]);
  }
}

void TVariantArray::SetElement(size_t n, const Variant& value) {
  switch (elementFlag_) {
    case BOOLEAN:
      booleans_[n] = VariantToBoolean(value);
      break;
    case INTEGER:
      integers_[n] = VariantToInteger(value);
      break;
    case FLOAT:
      floats_[n] = static_cast<double>(VariantToFloat(value));
      break;
    default:
      if (value.Kind() != TVarKind::String) throw std::runtime_error(SInvalidConversion);
      strings_[n] = value.AsString();
      break;
  }
}

void TVariantArray::ResizeLast(int size) {
  if (size < 0) RaiseCreate();
  const int old = sizes_.back();
  sizes_.back() = size;
  try {
    Allocate();  // the last dimension varies slowest, so the kept elements are a prefix of the block
  } catch (...) {
    sizes_.back() = old;
    Allocate();
    throw;
  }
}

int TypeOfValue(const Variant& value) {
  switch (value.Kind()) {
    case TVarKind::Boolean:
      return BOOLEAN;
    case TVarKind::Byte:
    case TVarKind::SmallInt:
    case TVarKind::Integer:
      return INTEGER;
    case TVarKind::Single:
    case TVarKind::Double:
    case TVarKind::Currency:
      return FLOAT;
    case TVarKind::String:
      return STRING;
    case TVarKind::Array:
      return ARRAY | value.AsArray().ElementFlag();
    default:
      return VOID;
  }
}

int32_t VariantToInteger(const Variant& value) {
  return std::visit(Overloaded{
                        [](std::monostate) -> int32_t { return 0; },
                        [](bool v) -> int32_t { return v ? -1 : 0; },
                        [](uint8_t v) -> int32_t { return v; },
                        [](int16_t v) -> int32_t { return v; },
                        [](int32_t v) { return v; },
                        [](float v) { return RoundToInteger(v); },
                        [](double v) { return RoundToInteger(v); },
                        [](Variant::CurrencyValue v) {
                          return RoundToInteger(static_cast<long double>(v.TenThousandths) / 10000);
                        },
                        [](Variant::DateValue v) { return RoundToInteger(v.Days); },
                        [](const std::string& v) {
                          long double number;
                          if (!ParseNumber(v, number)) throw std::runtime_error(SInvalidConversion);
                          return RoundToInteger(number);
                        },
                        [](const auto&) -> int32_t { throw std::runtime_error(SInvalidConversion); },
                    },
                    value.data_);
}

long double VariantToFloat(const Variant& value) {
  return std::visit(
      Overloaded{
          [](std::monostate) -> long double { return 0; },
          [](bool v) -> long double { return v ? -1 : 0; },
          [](uint8_t v) -> long double { return v; },
          [](int16_t v) -> long double { return v; },
          [](int32_t v) -> long double { return v; },
          [](float v) -> long double { return v; },
          [](double v) -> long double { return v; },
          [](Variant::CurrencyValue v) { return static_cast<long double>(v.TenThousandths) / 10000; },
          [](Variant::DateValue v) -> long double { return v.Days; },
          [](const std::string& v) {
            long double number;
            if (!ParseNumber(v, number)) throw std::runtime_error(SInvalidConversion);
            return number;
          },
          [](const auto&) -> long double { throw std::runtime_error(SInvalidConversion); },
      },
      value.data_);
}

bool VariantToBoolean(const Variant& value) {
  if (value.Kind() == TVarKind::Boolean) return value.AsBoolean();
  if (value.Kind() == TVarKind::String) {
    std::string upper;
    for (char c : value.AsString()) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (upper == "TRUE") return true;
    if (upper == "FALSE") return false;
  }
  return VariantToFloat(value) != 0;
}

}  // namespace halvane
