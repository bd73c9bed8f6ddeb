/*
 * Keeps the key of a taskline and converts it from and to a property map. Times are held as C time
 * values and become local-time text at the map and in the text accessors. Two keys are equal by
 * creation time and keyword; the identifier is a further test that IsEqual and FindByKey add. The
 * list owns each key through its own pointer, so a key handed out stays at its address while
 * others are inserted or sorted, until it is removed.
 */
#include "rvcommon/CRVTasklineKey.h"

#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/CommonLogger.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>
#include <string_view>

using qvstd::CQVString;

const CQVString CRVTasklineKey::m_strJTCreateDateTime = "JTCreationDateTime";
const CQVString CRVTasklineKey::m_strJTModifiedDateTime = "JTModifiedDateTime";
const CQVString CRVTasklineKey::m_strJTKeyword = "JTRelationID";
const CQVString CRVTasklineKey::m_strJTIdentifier = "JTIdentifier";
const CQVString CRVTasklineKey::m_strJTName = "JTName";
const CQVString CRVTasklineKey::m_streMailboxIn = "eMailboxIn";

namespace {

// StringToTime splits at the same slashes, blank and colons, so a change here needs one there too.
constexpr const char* kTimeFormat = "%Y/%m/%d %H:%M:%S";

BlLogging* log() { return GetCommonLogger(); }

std::string_view view(const CQVString& text) { return std::string_view(text.c_str(), text.length()); }

CRVPropertyMapString* find_string(const CRVPropertyMapListOrStruct& entry, const CQVString& name) {
  CRVPropertyMap* node = entry.find(name, CRVPropertyMap::String);
  return node ? node->getPropertyMapString() : nullptr;
}

CRVPropertyMapBool* find_bool(const CRVPropertyMapListOrStruct& entry, const CQVString& name) {
  CRVPropertyMap* node = entry.find(name, CRVPropertyMap::Boolean);
  return node ? node->getPropertyMapBool() : nullptr;
}

// Splits TEXT at SEPARATOR into up to three decimal fields (the leading
// digits of each; none read as 0); the number of fields found.  A field too
// large for an int is held at INT_MAX, which the time conversion refuses.
int split_fields(std::string_view text, char separator, long long (&fields)[3]) {
  // With ':' the text "7:05:30" gives 7, 5 and 30, and "7::30" gives 7, 0 and 30. A final
  // separator adds no field, so "7:05:" counts 2. Text after the third field is not looked at.
  int count = 0;
  while (count < 3 && !text.empty()) {
    const auto end = text.find(separator);
    const std::string_view field = text.substr(0, end);
    long long value = 0;
    std::size_t pos = 0;
    while (pos < field.size() && field[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < field.size() && (field[pos] == '-' || field[pos] == '+')) negative = field[pos++] == '-';
    for (; pos < field.size() && std::isdigit(static_cast<unsigned char>(field[pos])); ++pos) {
      // Holding the value at each digit keeps it at INT_MAX or below, so the next multiplication
      // fits a long long however many digits follow.
      value = std::min<long long>(value * 10 + (field[pos] - '0'), INT_MAX);
    }
    fields[count++] = negative ? -value : value;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return count;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts are needed because tolower is undefined for negative values other than EOF,
           // and the bytes of UTF-8 text beyond ASCII are negative where char is signed.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The leading decimal digits of TEXT as a number (none: 0), held at the
// largest value rather than overflowing.
unsigned long long leading_number(std::string_view text) {
  unsigned long long value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Tested before multiplying, since an unsigned overflow would wrap unnoticed. With a limit of
    // 255 and the digit 6 the quotient is 24: 24 goes on to 246, while 25 would give 256 and is
    // stopped.
    if (value > (ULLONG_MAX - digit) / 10) return ULLONG_MAX;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

CRVTasklineKey::CRVTasklineKey() = default;

// A caller that must know whether the entry was complete makes an empty key and calls Initialize
// itself, as InsertAt does.
CRVTasklineKey::CRVTasklineKey(CRVPropertyMapListOrStruct& entry) { Initialize(entry); }

CRVTasklineKey::CRVTasklineKey(const CRVTasklineKey& other) = default;

CRVTasklineKey& CRVTasklineKey::operator=(const CRVTasklineKey& other) = default;

CRVTasklineKey::~CRVTasklineKey() = default;

// The five texts are required and the mailbox flag is optional. Members are set as their nodes are
// found, so a failure halfway leaves the earlier ones changed; InsertAt and the comparison with an
// entry use a fresh key that they discard. A time that cannot be read does not fail: it is stored
// as StringToTime returns it.
bool CRVTasklineKey::Initialize(CRVPropertyMapListOrStruct& entry) {
  CRVPropertyMapString* node = find_string(entry, m_strJTCreateDateTime);
  if (!node) return false;
  m_createDateTime = StringToTime(node->getValue());
  if (!(node = find_string(entry, m_strJTModifiedDateTime))) return false;
  m_modifiedDateTime = StringToTime(node->getValue());
  if (!(node = find_string(entry, m_strJTKeyword))) return false;
  m_keyword = node->getValue();
  if (!(node = find_string(entry, m_strJTIdentifier))) return false;
  m_identifier = node->getValue();
  if (!(node = find_string(entry, m_strJTName))) return false;
  m_name = node->getValue();
  if (CRVPropertyMapBool* flag = find_bool(entry, m_streMailboxIn)) {
    m_mailboxIn = flag->getValue();
  } else {
    m_mailboxIn = false;
    log()->LogWrite(4, "CRVTasklineKey:Initialize: MailboxIn not found. Default = false");
  }
  return true;
}

// Writes into nodes that the entry already has and creates none. The first missing text ends it
// with false, and the nodes before it keep their new values.
bool CRVTasklineKey::SetValueTo(CRVPropertyMapListOrStruct& entry) const {
  const std::pair<const CQVString*, CQVString> texts[] = {
      {&m_strJTCreateDateTime, GetCreateDateTimeString()},
      {&m_strJTModifiedDateTime, GetModifiedDateTimeString()},
      {&m_strJTKeyword, m_keyword},
      {&m_strJTIdentifier, m_identifier},
      {&m_strJTName, m_name},
  };
  for (const auto& [name, value] : texts) {
    CRVPropertyMapString* node = find_string(entry, *name);
    if (!node) return false;
    node->setValueAndMaintenanceState(value);
  }
  if (CRVPropertyMapBool* flag = find_bool(entry, m_streMailboxIn)) {
    flag->setValueAndMaintenanceState(m_mailboxIn);
  } else {
    log()->LogWrite(4, "CRVTasklineKey:SetValueTo: MailboxIn not found. Value is not set");
  }
  return true;
}

CQVString CRVTasklineKey::GetCreateDateTimeString() const {
  // 0 stands for a time that is not set and is given out as empty text, which the setter turns
  // back into 0. TimeToString would print the start of the epoch instead.
  return m_createDateTime == 0 ? CQVString() : TimeToString(m_createDateTime);
}

// Malformed text is not refused: StringToTime gives 0 for it, which clears the time, and the
// result is still true.
bool CRVTasklineKey::SetCreateDateTime(const CQVString& text) {
  m_createDateTime = text.empty() ? 0 : StringToTime(text);
  return true;
}

CQVString CRVTasklineKey::GetModifiedDateTimeString() const {
  return m_modifiedDateTime == 0 ? CQVString() : TimeToString(m_modifiedDateTime);
}

bool CRVTasklineKey::SetModifiedDateTime(const CQVString& text) {
  m_modifiedDateTime = text.empty() ? 0 : StringToTime(text);
  return true;
}

// Case matters here, unlike for the keyword. Two empty identifiers count as the same, which is why
// FindByKey first checks that the one it looks for is not empty.
bool CRVTasklineKey::IsSameIdentifier(const CQVString& identifier) const {
  return view(m_identifier) == view(identifier);
}

void CRVTasklineKey::Reset() { *this = CRVTasklineKey(); }

bool CRVTasklineKey::IsEqual(const CRVTasklineKey& other) const {
  return *this == other && IsSameIdentifier(other.m_identifier);
}

// Reads local time in the form that TimeToString writes. Empty or malformed text gives 0, and a
// time that mktime cannot represent gives -1.
long CRVTasklineKey::StringToTime(const CQVString& text) {
  if (text.empty()) {
    log()->LogWrite(4, "CRVTasklineKey:StringToTime: Invalid Parameter");
    return 0;
  }
  const std::string_view whole = view(text);
  const auto blank = whole.find(' ');
  long long date[3] = {0, 0, 0};
  long long time[3] = {0, 0, 0};
  // The first blank separates date and time, and each half needs three fields, so a time of "3:4"
  // is refused.
  if (blank == std::string_view::npos || split_fields(whole.substr(0, blank), '/', date) < 3 ||
      split_fields(whole.substr(blank + 1), ':', time) < 3) {
    log()->LogWrite(4, "CRVTasklineKey:StringToTime:Invalid Time=%s", text.c_str());
    return 0;
  }
  // A year the broken-down time cannot hold is outside the C time range.
  if (date[0] - 1900 < INT_MIN) return -1;
  std::tm parts{};
  parts.tm_year = static_cast<int>(date[0] - 1900);
  // The month is counted from 0 in std::tm, so 3 becomes 2. Ranges are not checked here: mktime
  // carries a month of 13 over into January of the next year.
  parts.tm_mon = static_cast<int>(date[1] - 1);
  parts.tm_mday = static_cast<int>(date[2]);
  parts.tm_hour = static_cast<int>(time[0]);
  parts.tm_min = static_cast<int>(time[1]);
  parts.tm_sec = static_cast<int>(time[2]);
  // A negative value makes mktime work out whether daylight saving time applies; 0 would put
  // summer times off in zones that have it.
  parts.tm_isdst = -1;
  return static_cast<long>(std::mktime(&parts));
}

CQVString CRVTasklineKey::TimeToString(long value) {
  const std::time_t seconds = static_cast<std::time_t>(value);
  std::tm parts{};
  char text[64];
  // A year past INT_MAX - 1900 would overflow the year strftime prints.
  if (!localtime_r(&seconds, &parts) || parts.tm_year > INT_MAX - 1900 ||
      std::strftime(text, sizeof text, kTimeFormat, &parts) == 0) {
    log()->LogWrite(4, "CRVTasklineKey:TimeToString: Invalid Time=%ld", value);
    return CQVString();
  }
  return CQVString(text);
}

// Modification time, name, identifier and mailbox flag play no part. An empty keyword equals only
// another empty one, and other keywords are compared without regard to case.
bool operator==(const CRVTasklineKey& a, const CRVTasklineKey& b) {
  if (a.GetCreateDateTime() != b.GetCreateDateTime()) return false;
  const CQVString& ka = a.GetKeyword();
  const CQVString& kb = b.GetKeyword();
  if (ka.empty() || kb.empty()) return ka.empty() && kb.empty();
  return equal_ignoring_case(view(ka), view(kb));
}

// An entry that cannot be read as a key is simply unequal; no error is passed on.
bool operator==(const CRVTasklineKey& key, CRVPropertyMapListOrStruct& entry) {
  CRVTasklineKey other;
  return other.Initialize(entry) && key == other;
}

bool operator==(CRVPropertyMapListOrStruct& entry, const CRVTasklineKey& key) { return key == entry; }

CRVTasklineKeyList::CRVTasklineKeyList() = default;

CRVTasklineKeyList::~CRVTasklineKeyList() = default;

// Adds to what the list already holds and stops at the first bad element, with the keys before it
// left in place.
bool CRVTasklineKeyList::Initialize(CRVPropertyMapListOrStruct& list) {
  for (unsigned index = 0; index < list.count(); ++index) {
    CRVPropertyMap* element = list[index];
    CRVPropertyMapListOrStruct* entry = element ? element->getPropertyMapListOrStruct() : nullptr;
    if (!entry) return false;
    if (!Append(*entry)) {
      log()->LogWrite(1, "CRVTasklineKeyList:CRVTasklineKey Initialize Failed");
      return false;
    }
  }
  return true;
}

CRVTasklineKey* CRVTasklineKeyList::GetItem(unsigned int index) const {
  return index < m_keys.size() ? m_keys[index].get() : nullptr;
}

bool CRVTasklineKeyList::GetItem(unsigned int index, CRVTasklineKey& key) const {
  if (index >= m_keys.size()) return false;
  key = *m_keys[index];
  return true;
}

// Both forms of InsertAt end here. If INDEX is past the size, the key is destroyed with the
// parameter and STORED is not written.
bool CRVTasklineKeyList::Store(unsigned int index, std::unique_ptr<CRVTasklineKey> key, CRVTasklineKey** stored) {
  if (index > m_keys.size()) return false;
  // Taken before the move, after which KEY is null.
  CRVTasklineKey* raw = key.get();
  m_keys.insert(m_keys.begin() + index, std::move(key));
  if (stored) *stored = raw;
  return true;
}

bool CRVTasklineKeyList::Append(const CRVTasklineKey& key, CRVTasklineKey** stored) {
  return InsertAt(GetItemCount(), key, stored);
}

bool CRVTasklineKeyList::Append(CRVPropertyMapListOrStruct& entry, CRVTasklineKey** stored) {
  return InsertAt(GetItemCount(), entry, stored);
}

bool CRVTasklineKeyList::InsertAt(unsigned int index, const CRVTasklineKey& key, CRVTasklineKey** stored) {
  return Store(index, std::make_unique<CRVTasklineKey>(key), stored);
}

bool CRVTasklineKeyList::InsertAt(unsigned int index, CRVPropertyMapListOrStruct& entry, CRVTasklineKey** stored) {
  auto key = std::make_unique<CRVTasklineKey>();
  // The key is filled before it is stored, so a bad entry leaves the list unchanged.
  if (!key->Initialize(entry)) return false;
  return Store(index, std::move(key), stored);
}

bool CRVTasklineKeyList::RemoveAt(unsigned int index) {
  if (index >= m_keys.size()) return false;
  m_keys.erase(m_keys.begin() + index);
  return true;
}

// Among the keys equal by time and keyword, one with the same identifier wins at once. Failing
// that, a sole equal key is returned even if its identifier differs, while two or more give null
// because the choice would be ambiguous.
const CRVTasklineKey* CRVTasklineKeyList::FindByKey(const CRVTasklineKey& key) const {
  const CRVTasklineKey* only = nullptr;
  int equal = 0;
  for (const auto& stored : m_keys) {
    if (!(*stored == key)) continue;
    if (!key.GetIdentifier().empty() && stored->IsSameIdentifier(key.GetIdentifier())) return stored.get();
    if (++equal == 1) only = stored.get();
  }
  return equal == 1 ? only : nullptr;
}

// The first match wins; an empty identifier finds the first key that has none.
const CRVTasklineKey* CRVTasklineKeyList::FindByIdentifier(const CQVString& identifier) const {
  for (const auto& stored : m_keys) {
    if (stored->IsSameIdentifier(identifier)) return stored.get();
  }
  return nullptr;
}

// Keys without an identifier come first, ordered by name. The others go by the leading number of
// the identifier and then by name, so "9" comes before "10", which plain text order would reverse.
// An identifier with no leading digits counts as 0.
bool CRVTasklineKeyList::SortCompare(const CRVTasklineKey* a, const CRVTasklineKey* b) {
  if (!a || !b) return false;
  const bool a_has = !a->GetIdentifier().empty();
  const bool b_has = !b->GetIdentifier().empty();
  if (a_has != b_has) return b_has;
  if (a_has) {
    const unsigned long long na = leading_number(view(a->GetIdentifier()));
    const unsigned long long nb = leading_number(view(b->GetIdentifier()));
    if (na != nb) return na < nb;
  }
  return view(a->GetName()) < view(b->GetName());
}

void CRVTasklineKeyList::Sort() {
  // A stable sort keeps keys with the same number and name in the order they had before.
  std::stable_sort(m_keys.begin(), m_keys.end(),
                   [](const auto& a, const auto& b) { return SortCompare(a.get(), b.get()); });
}
