/*
 * Stores script values as a kind plus one union and converts them between kinds. Plain kinds keep
 * their bits in a single word, strings of up to 15 characters sit in place, and longer strings and
 * arrays live in counted blocks that copies share. Code that wants to change a shared block goes
 * through MutableString or MutableArray, which copy it first when another holder exists. Arrays
 * keep their elements in one typed vector and go through Allocate for each change of size, so the
 * limits are tested in one place. The coercions at the end also serve SetElement when it stores
 * into a number or Boolean array.
 */
#include "script/ScriptVariant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "math/DecimalSeparator.h"
#include "script/ScriptExceptions.h"

namespace halvane {

namespace {

// Keeps one array's allocation within what a script may reasonably ask for: beyond this a typo in a size
// would exhaust the memory instead of failing with a message. The element count and the block's bytes
// (64 MiB: 2M strings, 8M floats, 16M integers) are both bounded.
constexpr size_t kMaxArrayElements = size_t{1} << 26;
constexpr size_t kMaxArrayBytes = size_t{1} << 26;
// Bounds the text of a String array summed over its elements, because ElementBytes counts only the
// std::string objects and not the characters they hold elsewhere.
constexpr size_t kMaxArrayCharacters = size_t{1} << 26;

// The default stands for STRING: the TVariantArray constructor refuses other flags before any size
// is computed.
size_t ElementBytes(int elementFlag) {
  switch (elementFlag) {
    case BOOLEAN:
      return sizeof(uint8_t);
    case INTEGER:
      return sizeof(int32_t);
    case FLOAT:
      return sizeof(double);
    default:
      return sizeof(std::string);
  }
}
constexpr int kMaxDimensions = 64;

[[noreturn]] void RaiseCreate() {
  throw std::runtime_error(SArrayCreateError);
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is tested after
// rounding: 2147483647.4 still fits, while 2147483647.5 becomes 2147483648 and raises.
int32_t RoundToInteger(long double value) {
  const long double rounded = std::nearbyint(value);  // the default rounding mode: ties to even
  // Written as a negated "in range" test so that a NaN, for which both comparisons are false,
  // raises too instead of reaching the cast.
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
  // The sign is taken off here and applied at the end, since std::from_chars accepts no leading
  // plus.
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
  // Rebuilt with '.' as the separator because std::from_chars ignores the locale. With ',' as the
  // process-wide separator, "1,5" becomes "1.5" and a '.' in the text is refused.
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
      // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are no
      // numbers.
      if (i + 1 >= end) return false;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  // A number outside the range of long double is reported as an error here, so it counts as text
  // that holds no number.
  const auto [rest, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || rest != plain.data() + plain.size()) return false;
  if (negative) value = -value;
  return true;
}

}  // namespace

Variant::Variant(TVariantArray array) : kind_(TVarKind::Array) {
  // No union member but the word is constructed on its own, so the pointer is built in place over
  // it. The elements are moved into the block, not copied.
  new (&a_) std::shared_ptr<TVariantArray>(std::make_shared<TVariantArray>(std::move(array)));
}

Variant Variant::Byte(uint8_t value) {
  return Variant(TVarKind::Byte, value);
}

Variant Variant::SmallInt(int16_t value) {
  // Going through uint16_t keeps the upper bits of the word zero: -1 is stored as 0xFFFF and not
  // sign-extended to 64 bits.
  return Variant(TVarKind::SmallInt, static_cast<uint16_t>(value));
}

Variant Variant::Single(float value) {
  return Variant(TVarKind::Single, std::bit_cast<uint32_t>(value));
}

Variant Variant::Currency(int64_t tenThousandths) {
  return Variant(TVarKind::Currency, static_cast<uint64_t>(tenThousandths));
}

Variant Variant::Date(double days) {
  return Variant(TVarKind::Date, std::bit_cast<uint64_t>(days));
}

// Expects raw storage, with no live string or pointer in the union. 15 characters stay in place;
// 16 go to a block with one holder.
void Variant::InitString(std::string&& value) {
  if (value.size() > kInlineStringLength) {
    h_ = new TSharedString{1, std::move(value)};
    shared_ = true;
  } else {
    new (&s_) std::string(std::move(value));
    shared_ = false;
  }
}

// Call it only for a String or an Array, as the last branch takes whatever is no String for an
// Array. The kind is left as it was, so the caller must set a new one or build a new value
// afterwards.
void Variant::Destroy() noexcept {
  if (kind_ == TVarKind::String) {
    if (!shared_) {
      s_.~basic_string();
    } else if (--h_->refs == 0) {
      delete h_;
    }
  } else {
    a_.~shared_ptr();
  }
}

// Expects this Variant to own nothing, since the union is overwritten without being destroyed. A
// long string or an array costs one more holder, a short string a real copy.
void Variant::CopyFrom(const Variant& other) {
  if (other.kind_ == TVarKind::String) {
    if (other.shared_) {
      h_ = other.h_;
      ++h_->refs;
    } else {
      new (&s_) std::string(other.s_);
    }
    shared_ = other.shared_;
  } else if (other.kind_ == TVarKind::Array) {
    new (&a_) std::shared_ptr<TVariantArray>(other.a_);
  } else {
    bits_ = other.bits_;
  }
  kind_ = other.kind_;
}

// Like CopyFrom, it needs a target that owns nothing. A long string's block changes hands with its
// count untouched. A moved-from Array keeps its kind but has no block, so it may only be cleared,
// destroyed or assigned to.
void Variant::MoveFrom(Variant&& other) noexcept {
  if (other.kind_ == TVarKind::String) {
    if (other.shared_) {
      h_ = other.h_;
      // The other is left an empty String, as a moved-from string is.
      new (&other.s_) std::string();
      other.shared_ = false;
      shared_ = true;
    } else {
      new (&s_) std::string(std::move(other.s_));
      shared_ = false;
    }
  } else if (other.kind_ == TVarKind::Array) {
    new (&a_) std::shared_ptr<TVariantArray>(std::move(other.a_));
  } else {
    // Reached from the assignments, when a plain value replaces a String or an Array.
    bits_ = other.bits_;
  }
  kind_ = other.kind_;
}

// Runs when either side is a String or an Array. In the general branch only the copy can throw,
// and it comes before Clear, so a failed allocation leaves the old value in place.
Variant& Variant::AssignHeavy(const Variant& other) {
  if (this == &other) return *this;
  if (kind_ == TVarKind::String && other.kind_ == TVarKind::String && !shared_ && !other.shared_) {
    s_ = other.s_;  // a short string into this one's place
  } else {
    Variant copy(other);  // the other may live inside this one (an array element)
    Clear();
    MoveFrom(std::move(copy));
  }
  return *this;
}

Variant& Variant::MoveHeavy(Variant&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  MoveFrom(std::move(other));
  return *this;
}

// Even a short string moves to a block here, since the caller may grow it past the inline length,
// and it stays there if it shrinks. Don't keep the reference across a copy of this Variant: the
// copy would share the block and see later changes.
std::string& Variant::MutableString() {
  if (kind_ != TVarKind::String) RaiseConversion();
  if (!shared_) {
    TSharedString* own = new TSharedString{1, std::move(s_)};
    // The string and the pointer occupy the same bytes, so the old string has to end before h_ is
    // written.
    s_.~basic_string();
    h_ = own;
    shared_ = true;
  } else if (h_->refs > 1) {
    TSharedString* own = new TSharedString{1, h_->text};
    // Given up only after the new block exists; if that allocation throws, the count is still
    // right.
    --h_->refs;
    h_ = own;
  }
  return h_->text;
}

void Variant::AppendString(std::string_view tail) {
  // 10 characters plus 5 stay in place; 10 plus 6 make 16 and move to a block.
  if (kind_ == TVarKind::String && !shared_ && s_.size() + tail.size() <= kInlineStringLength) {
    s_.append(tail);
  } else {
    MutableString().append(tail);
  }
}

TVariantArray& Variant::MutableArray() {
  if (kind_ != TVarKind::Array) RaiseConversion();
  if (a_.use_count() > 1) a_ = std::make_shared<TVariantArray>(*a_);
  return *a_;
}

void Variant::RaiseConversion() {
  throw std::runtime_error(SInvalidConversion);
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case TVarKind::Empty:
    case TVarKind::Null:
      return true;
    case TVarKind::Boolean:
      return a.BooleanBits() == b.BooleanBits();
    case TVarKind::Byte:
      return a.ByteBits() == b.ByteBits();
    case TVarKind::SmallInt:
      return a.SmallIntBits() == b.SmallIntBits();
    case TVarKind::Integer:
      return a.IntegerBits() == b.IntegerBits();
    case TVarKind::Single:
      return a.SingleBits() == b.SingleBits();
    case TVarKind::Double:
    case TVarKind::Date:
      return a.RealBits() == b.RealBits();
    case TVarKind::Currency:
      return a.CurrencyBits() == b.CurrencyBits();
    case TVarKind::String:
      return a.StringRef() == b.StringRef();
    case TVarKind::Array:
      return *a.a_ == *b.a_;
  }
  return false;
}

TVariantArray::TVariantArray(int elementFlag, std::span<const int> sizes)
    : elementFlag_(elementFlag), sizes_(sizes.begin(), sizes.end()) {
  if (elementFlag != BOOLEAN && elementFlag != INTEGER && elementFlag != FLOAT && elementFlag != STRING) {
    throw std::runtime_error(SInvalidOperation);
  }
  if (sizes.empty() || static_cast<int>(sizes.size()) > kMaxDimensions) RaiseCreate();
  Allocate();
}

// Sets count_ and the vector's length from sizes_. Existing elements up to the new count survive;
// added ones are zero, false or empty. A dimension of size 0 is allowed and makes the whole array
// empty.
void TVariantArray::Allocate() {
  size_t count = 1;
  for (int size : sizes_) {
    if (size < 0) RaiseCreate();
    // Dividing before multiplying keeps the product from overflowing. For 10000 x 10000 the second
    // round finds 10000 > 67108864 / 10000 = 6710 and raises.
    if (size != 0 && count > kMaxArrayElements / static_cast<size_t>(size)) RaiseCreate();
    count *= static_cast<size_t>(size);
  }
  if (count > kMaxArrayElements || count > kMaxArrayBytes / ElementBytes(elementFlag_)) RaiseCreate();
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
      integers_[n] = value.Kind() == TVarKind::Integer ? value.AsInteger() : VariantToInteger(value);
      break;
    case FLOAT:
      floats_[n] = static_cast<double>(VariantToFloat(value));
      break;
    default:
      // Numbers are not turned into text here: a String array takes Strings only.
      if (value.Kind() != TVarKind::String) throw std::runtime_error(SInvalidConversion);
      const std::string& text = value.AsString();
      const size_t removed = strings_[n].size();
      CheckCharacters(removed, text.size());
      strings_[n] = text;
      // Updated after the assignment, so the total still matches the elements if copying the text
      // throws.
      characters_ = characters_ - removed + text.size();
      break;
  }
}

void TVariantArray::AppendStringAt(size_t n, std::string_view tail) {
  CheckCharacters(0, tail.size());
  strings_[n].append(tail);
  characters_ += tail.size();
}

void TVariantArray::CheckCharacters(size_t removed, size_t added) const {
  // `removed` must already be part of characters_, or the unsigned subtraction would wrap.
  if (characters_ - removed + added > kMaxArrayCharacters) throw std::runtime_error(SOutOfMemory);
}

void TVariantArray::ResizeLast(int size) {
  if (size < 0) RaiseCreate();
  const int old = sizes_.back();
  // The last dimension varies slowest, so the kept elements are a prefix of the block, and a smaller one
  // drops the characters of the elements after it.
  size_t dropped = 0;
  if (size < old) {
    // Counted before Allocate destroys these strings. Shrinking 3 x 4 to 3 x 2 keeps 12 / 4 * 2 =
    // 6 elements and adds up the lengths of elements 6 to 11. The division is sound because old
    // exceeds a size of at least 0; for other element kinds strings_ is empty and the loop does
    // nothing.
    for (size_t n = count_ / static_cast<size_t>(old) * static_cast<size_t>(size); n < strings_.size(); ++n) {
      dropped += strings_[n].size();
    }
  }
  sizes_.back() = size;
  try {
    Allocate();
  } catch (...) {
    // A refused or failed growth leaves the vector at its old length, so this second Allocate only
    // brings count_ back in line with the restored size.
    sizes_.back() = old;
    Allocate();
    throw;
  }
  characters_ -= dropped;
}

// Empty counts as 0, but Null and arrays raise, as does text that ParseNumber refuses. Cases that
// break out of the switch share the throw at the end.
int32_t VariantToInteger(const Variant& value) {
  switch (value.kind_) {
    case TVarKind::Empty:
      return 0;
    case TVarKind::Boolean:
      return value.BooleanBits() ? -1 : 0;
    case TVarKind::Byte:
      return value.ByteBits();
    case TVarKind::SmallInt:
      return value.SmallIntBits();
    case TVarKind::Integer:
      return value.IntegerBits();
    case TVarKind::Single:
      return RoundToInteger(value.SingleBits());
    case TVarKind::Double:
    case TVarKind::Date:
      return RoundToInteger(value.RealBits());
    case TVarKind::Currency:
      // Ten-thousandths are scaled before rounding: 25000 is 2.5 and gives 2.
      return RoundToInteger(static_cast<long double>(value.CurrencyBits()) / 10000);
    case TVarKind::String: {
      long double number;
      if (!ParseNumber(value.StringRef(), number)) break;
      return RoundToInteger(number);
    }
    case TVarKind::Null:
    case TVarKind::Array:
      break;
  }
  throw std::runtime_error(SInvalidConversion);
}

// Follows VariantToInteger's cases without rounding or a range check, so Currency 12345 gives
// 1.2345.
long double VariantToFloat(const Variant& value) {
  switch (value.kind_) {
    case TVarKind::Empty:
      return 0;
    case TVarKind::Boolean:
      return value.BooleanBits() ? -1 : 0;
    case TVarKind::Byte:
      return value.ByteBits();
    case TVarKind::SmallInt:
      return value.SmallIntBits();
    case TVarKind::Integer:
      return value.IntegerBits();
    case TVarKind::Single:
      return value.SingleBits();
    case TVarKind::Double:
    case TVarKind::Date:
      return value.RealBits();
    case TVarKind::Currency:
      return static_cast<long double>(value.CurrencyBits()) / 10000;
    case TVarKind::String: {
      long double number;
      if (!ParseNumber(value.StringRef(), number)) break;
      return number;
    }
    case TVarKind::Null:
    case TVarKind::Array:
      break;
  }
  throw std::runtime_error(SInvalidConversion);
}

// The words match in any ASCII case but without surrounding blanks: " true" goes on to the number
// test and raises. Numbers are compared unrounded, so "0.4" is true although VariantToInteger
// would give 0.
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
