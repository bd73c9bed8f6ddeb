/*
 * Holds one value of several kinds in a single 64-bit word with a type tag, and converts it on
 * demand to integers, doubles, text, ids and dimensions. Numbers, ids and packed dimensions sit in
 * the word itself, doubles as their bit pattern, while a string's word is a pointer to a heap copy
 * the variant owns. Constructors set an undefined state first; they and the assignments then store
 * through Init or Take, which release the old value. Readers switch on the tag, number and
 * dimension texts go into a second buffer kept by the variant, and comparisons reuse the same
 * conversions.
 */
#include <TLCore/TLVariant.h>

#include "TLAttributeMetaImpl.h"
#include "TLLog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace TLCore {
namespace {

// Every text conversion asks for this much room.
constexpr unsigned int kConversionSize = 66;

// The bits are copied because reading a double through an integer pointer would break the aliasing
// rules. BitsDouble is the exact inverse, so a double survives storage unchanged.
std::int64_t DoubleBits(double value) {
  std::int64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double BitsDouble(std::int64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// FIRST goes into the low half, SECOND into the high half. Passing through uint32_t prevents sign
// extension: (-1, 2) becomes 0x00000002FFFFFFFF, whereas a directly widened -1 would fill the
// upper half with ones.
std::int64_t DimensionWord(int first, int second) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) |
                                   (static_cast<std::uint64_t>(static_cast<std::uint32_t>(second))
                                    << 32));
}

// Truncation toward zero, saturating where the double lies outside 64 bits.
long long TruncateDouble(double value) {
  // NaN fails both comparisons below and would otherwise reach the cast, which is undefined for
  // it.
  if (std::isnan(value)) return 0;
  // As a double this literal rounds to 2^63, the first value too large for the cast, hence >= and
  // not >.
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<long long>(value);
}

}  // namespace

// --- construction and storage ---------------------------------------------

void TLVariant::OnConstruct() {
  // Constructors need this before Init or Take, since both call Free, which would otherwise read
  // an unset tag and might release a garbage pointer.
  m_value = 0;
  m_type = eVtInt;
  m_pTemporary = nullptr;
  m_temporarySize = 0;
  m_undefined = true;
}

// Lengths 0 to 15 get 16 bytes and length 16 gets 32, so the terminating NUL has room. Failure
// comes back as null, which Init turns into bad_alloc.
char* TLVariant::Alloc(unsigned int length) {
  // The text length plus 16, rounded down to a multiple of 16.
  std::size_t size = (static_cast<std::size_t>(length) + 16) & ~static_cast<std::size_t>(15);
  return static_cast<char*>(std::calloc(size, 1));
}

// Only under the string tag is the word a pointer to release. Resetting the tag keeps a second
// call from freeing it again. m_undefined is left alone, so code that stores a new value sets it
// afterwards.
void TLVariant::Free() {
  if (m_type == eVtString) std::free(reinterpret_cast<char*>(static_cast<std::intptr_t>(m_value)));
  m_type = eVtInt;
  m_value = 0;
}

// A request for 66 bytes yields 72, and later requests that fit reuse the buffer. A new number
// text therefore overwrites the one returned before by the same variant. FreeTemporary zeroes the
// size first, so a failed calloc leaves a consistent empty buffer.
char* TLVariant::AllocTemporary(unsigned int size) const {
  if (m_temporarySize < size) {
    FreeTemporary();
    std::uint32_t rounded = (size + 7u) & ~7u;
    m_pTemporary = static_cast<char*>(std::calloc(rounded, 1));
    if (!m_pTemporary) throw std::bad_alloc();
    m_temporarySize = rounded;
  }
  return m_pTemporary;
}

void TLVariant::FreeTemporary() const {
  std::free(m_pTemporary);
  m_pTemporary = nullptr;
  m_temporarySize = 0;
}

void TLVariant::FreeAll() {
  FreeTemporary();
  Free();
}

const char* TLVariant::Text() const {
  return reinterpret_cast<const char*>(static_cast<std::intptr_t>(m_value));
}

void TLVariant::Init(const char* text) {
  // Storing the variant's own text again needs no work. The tag is tested too, because a plain
  // number could happen to equal the address.
  if (m_type == eVtString && text == Text()) return;
  std::size_t length = std::strlen(text);
  // Copy before releasing: TEXT may point into the text held now.
  char* copy = Alloc(static_cast<unsigned int>(length));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text, length + 1);
  Free();
  m_type = eVtString;
  m_value = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(copy));
  m_undefined = false;
}

// A string is duplicated, so each variant frees its own copy; if that allocation throws, the old
// value is still in place. The undefined flag is copied last because Init(text) clears it.
void TLVariant::Init(const TLVariant& other) {
  if (&other == this) return;
  if (other.m_type == eVtString) {
    Init(other.Text());
  } else {
    Free();
    m_type = other.m_type;
    m_value = other.m_value;
  }
  m_undefined = other.m_undefined;
}

// WORD must already be encoded for TYPE: bits for a double, packed halves for a dimension. With
// eVtString the word would have to be a heap text, as Free releases it.
void TLVariant::Init(long long word, TLVariantType type) {
  Free();
  m_value = word;
  m_type = type;
  m_undefined = false;
}

// Takes OTHER's value word, tag and text without copying the text; OTHER is
// left undefined.  Conversion texts stay with their own variant.
void TLVariant::Take(TLVariant& other) noexcept {
  if (&other == this) return;
  Free();
  m_value = other.m_value;
  m_type = other.m_type;
  m_undefined = other.m_undefined;
  // Resetting OTHER hands over ownership; with the string tag left in place, both destructors
  // would free the same text.
  other.m_value = 0;
  other.m_type = eVtInt;
  other.m_undefined = true;
}

TLVariant::TLVariant() { OnConstruct(); }
TLVariant::TLVariant(const TLVariant& other) {
  OnConstruct();
  Init(other);
}
TLVariant::TLVariant(TLVariant&& other) noexcept {
  OnConstruct();
  Take(other);
}
TLVariant::TLVariant(int value) {
  OnConstruct();
  Init(value, eVtInt);
}
TLVariant::TLVariant(unsigned int value) {
  OnConstruct();
  // Widening an unsigned int fills the upper half with zeros, so 4294967295 stays positive in the
  // word.
  Init(static_cast<long long>(value), eVtUnsigned);
}
TLVariant::TLVariant(long long value) {
  OnConstruct();
  Init(value, eVtInt64);
}
TLVariant::TLVariant(unsigned long long value) {
  OnConstruct();
  // Values above INT64_MAX are negative in the signed word; ToUnsigned casts back and restores
  // them.
  Init(static_cast<long long>(value), eVtUInt64);
}
TLVariant::TLVariant(double value) {
  OnConstruct();
  Init(DoubleBits(value), eVtDouble);
}
TLVariant::TLVariant(const char* text) {
  OnConstruct();
  // A null text leaves the new variant undefined.
  if (text) Init(text);
}
TLVariant::TLVariant(TLOIDs id) {
  OnConstruct();
  Init(static_cast<long long>(id), eVtOID);
}
TLVariant::TLVariant(tagDIMENSION dimension) {
  OnConstruct();
  Init(DimensionWord(dimension.first, dimension.second), eVtDimension);
}
TLVariant::TLVariant(int first, int second) {
  OnConstruct();
  Init(DimensionWord(first, second), eVtDimension);
}
TLVariant::~TLVariant() { FreeAll(); }

TLVariant& TLVariant::operator=(const TLVariant& other) {
  Init(other);
  return *this;
}
TLVariant& TLVariant::operator=(TLVariant&& other) noexcept {
  Take(other);
  return *this;
}
TLVariant& TLVariant::operator=(int value) {
  Init(value, eVtInt);
  return *this;
}
TLVariant& TLVariant::operator=(unsigned int value) {
  Init(static_cast<long long>(value), eVtUnsigned);
  return *this;
}
TLVariant& TLVariant::operator=(long long value) {
  Init(value, eVtInt64);
  return *this;
}
TLVariant& TLVariant::operator=(unsigned long long value) {
  Init(static_cast<long long>(value), eVtUInt64);
  return *this;
}
TLVariant& TLVariant::operator=(double value) {
  Init(DoubleBits(value), eVtDouble);
  return *this;
}
TLVariant& TLVariant::operator=(const char* text) {
  // Here a null text keeps the value held before, rather than making the variant undefined.
  if (text) Init(text);
  return *this;
}
TLVariant& TLVariant::operator=(TLOIDs id) {
  Init(static_cast<long long>(id), eVtOID);
  return *this;
}
TLVariant& TLVariant::operator=(tagDIMENSION dimension) {
  Init(DimensionWord(dimension.first, dimension.second), eVtDimension);
  return *this;
}

// --- queries and conversions ----------------------------------------------

TLVariantType TLVariant::GetType() const { return m_type; }

bool TLVariant::IsUndefined() const { return m_undefined; }

// Differs from ToString for ids alone, which use OIDToString in place of OIDToDisplayString.
const char* TLVariant::GetName() const {
  if (m_type == eVtOID) return TLAttributeMetaImpl::OIDToString(static_cast<TLOIDs>(m_value));
  return ToString();
}

// A double 2.9 gives 2 and -2.9 gives -2. Text is read up to the first character that is no digit,
// so "12abc" gives 12 and "abc" gives 0. A dimension yields its packed word: {1, 2} gives
// 8589934593. An undefined variant gives 0.
long long TLVariant::ToInt() const {
  switch (m_type) {
    case eVtDouble: return TruncateDouble(BitsDouble(m_value));
    case eVtString: return std::strtoll(Text(), nullptr, 10);
    case eVtOID: return static_cast<std::int32_t>(m_value);
    default: return m_value;
  }
}

unsigned long long TLVariant::ToUnsigned() const { return static_cast<unsigned long long>(ToInt()); }

double TLVariant::ToFloat() const {
  switch (m_type) {
    case eVtDouble: return BitsDouble(m_value);
    case eVtString: return std::atof(Text());
    case eVtOID: return static_cast<std::int32_t>(m_value);
    default: return static_cast<double>(m_value);
  }
}

// The pointer stays the variant's property. A string's text lasts until the value is replaced, a
// converted text until the next conversion into the buffer or destruction, so callers that keep it
// must copy it.
const char* TLVariant::ToString() const {
  if (m_undefined) return "";
  switch (m_type) {
    case eVtString: return Text();
    case eVtOID: return TLAttributeMetaImpl::OIDToDisplayString(static_cast<TLOIDs>(m_value));
    case eVtDouble: {
      char* buffer = AllocTemporary(kConversionSize);
      // Eight significant digits do not round-trip: 1234567.891 becomes "1234567.9". Comparing a
      // double with text uses this shortened form.
      std::snprintf(buffer, kConversionSize, "%.8g", BitsDouble(m_value));
      return buffer;
    }
    case eVtDimension: {
      char* buffer = AllocTemporary(kConversionSize);
      tagDIMENSION d = *this;
      std::snprintf(buffer, kConversionSize, "%d %d", d.first, d.second);
      return buffer;
    }
    default: {
      char* buffer = AllocTemporary(kConversionSize);
      std::snprintf(buffer, kConversionSize, "%lld", static_cast<long long>(m_value));
      return buffer;
    }
  }
}

// Other types are looked up by their text, so an int 5 is searched for as "5".
TLOIDs TLVariant::ToOID() const {
  if (m_type == eVtOID) return static_cast<TLOIDs>(m_value);
  return TLAttributeMetaImpl::StringToOID(ToString(), 0);
}

// Narrowing keeps the low 32 bits: 4294967297 becomes 1.
TLVariant::operator int() const { return static_cast<int>(ToInt()); }
TLVariant::operator unsigned int() const { return static_cast<unsigned int>(ToInt()); }
TLVariant::operator long long() const { return ToInt(); }
TLVariant::operator unsigned long long() const { return ToUnsigned(); }
TLVariant::operator double() const { return ToFloat(); }
TLVariant::operator const char*() const { return ToString(); }
TLVariant::operator TLOIDs() const { return ToOID(); }
// Unpacks what DimensionWord packed without looking at the tag, so an int 5 gives {5, 0}. Callers
// that need a real dimension must test the type first, as Equal does.
TLVariant::operator tagDIMENSION() const {
  auto word = static_cast<std::uint64_t>(m_value);
  return tagDIMENSION{static_cast<int>(static_cast<std::uint32_t>(word)),
                      static_cast<int>(static_cast<std::uint32_t>(word >> 32))};
}

// --- equality ----------------------------------------------------------------

bool TLVariant::Equal(long long value) const { return ToInt() == value; }
// The comparison is exact, with no tolerance, and a NaN equals nothing, itself included.
bool TLVariant::Equal(double value) const { return ToFloat() == value; }
// Null counts as empty text, which an undefined variant also matches because ToString returns ""
// for it.
bool TLVariant::Equal(const char* text) const {
  return std::strcmp(ToString(), text ? text : "") == 0;
}
bool TLVariant::Equal(TLOIDs id) const { return ToOID() == id; }
bool TLVariant::Equal(tagDIMENSION dimension) const {
  if (m_type != eVtDimension) return false;
  tagDIMENSION own = *this;
  return own.first == dimension.first && own.second == dimension.second;
}

// The cast selects the long long Equal; a bare int would convert equally well to double and make
// the call ambiguous.
bool TLVariant::operator==(int value) const { return Equal(static_cast<long long>(value)); }
bool TLVariant::operator==(unsigned int value) const {
  return Equal(static_cast<long long>(value));
}
bool TLVariant::operator==(long long value) const { return Equal(value); }
bool TLVariant::operator==(unsigned long long value) const {
  return Equal(static_cast<long long>(value));
}
bool TLVariant::operator==(double value) const { return Equal(value); }
bool TLVariant::operator==(const char* text) const { return Equal(text); }
bool TLVariant::operator==(TLOIDs id) const { return Equal(id); }
bool TLVariant::operator==(tagDIMENSION dimension) const { return Equal(dimension); }
// The right operand's type picks the comparison, so swapping sides can change the answer. Text
// "12.0" against int 12 compares integers and matches, while int 12 against text "12.0" compares
// "12" with "12.0" and does not.
bool TLVariant::operator==(const TLVariant& other) const {
  switch (other.m_type) {
    case eVtInt:
    case eVtUnsigned:
    case eVtInt64:
    case eVtUInt64: return Equal(static_cast<long long>(other.m_value));
    case eVtDouble: return Equal(BitsDouble(other.m_value));
    case eVtString: return Equal(other.Text());
    case eVtOID: return Equal(static_cast<TLOIDs>(other.m_value));
    case eVtDimension: return Equal(static_cast<tagDIMENSION>(other));
  }
  // Reached only when the tag is none of the listed types.
  TL_ASSERT_FAILED();
  return false;
}

bool TLVariant::operator!=(int value) const { return !(*this == value); }
bool TLVariant::operator!=(unsigned int value) const { return !(*this == value); }
bool TLVariant::operator!=(long long value) const { return !(*this == value); }
bool TLVariant::operator!=(unsigned long long value) const { return !(*this == value); }
bool TLVariant::operator!=(double value) const { return !(*this == value); }
bool TLVariant::operator!=(const char* text) const { return !(*this == text); }
bool TLVariant::operator!=(TLOIDs id) const { return !(*this == id); }
bool TLVariant::operator!=(tagDIMENSION dimension) const { return !(*this == dimension); }
bool TLVariant::operator!=(const TLVariant& other) const { return !(*this == other); }

}  // namespace TLCore
