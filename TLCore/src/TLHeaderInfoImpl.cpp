/*
 * Keeps a job template header in memory: single fields for the descriptive data, plus lists of
 * target interpreters, execution hints and keyword/scope pairs. The service-kind flags are derived
 * data. They change only when UpdateServiceKinds runs over the hints, so HasServiceKind answers
 * for the hints as they were at that run. Text getters such as GetName point into the member
 * string, so a later set or Reset can invalidate the result.
 */
#include "TLHeaderInfoImpl.h"

#include "TLCoreHelpers.h"

#include <algorithm>
#include <cstring>

namespace TLCore {
namespace {

// A std::string must not be built from or assigned a null pointer, so the setters pass through
// here and null empties the field.
const char* OrEmpty(const char* text) { return text ? text : ""; }

// Gatekeeper for the interpreter and hint lists: null and empty text are logged as a warning and
// the caller then leaves its list alone.
bool IsValidString(const char* text) {
  if (text && *text) return true;
  TL_LOG(TLCoreDebug::eLogWarning, "IsValidString()", "不正な文字列");
  return false;
}

// Each kind is used as an index into m_serviceKinds without a check, so it must stay within 0 to
// 8. Several hints may share a kind: both fax hints set flag 4.
const struct {
  const char* hint;
  int kind;
} kServiceHints[] = {
    {"Acquire/Scanner/BW", 0},       {"Acquire/Scanner/Color", 0},
    {"Acquire/Scanner/MultiLayers", 0}, {"Acquire/Mailbox", 1},
    {"Distribute/Mailbox/Store", 2}, {"Distribute/SMTP", 3},
    {"Distribute/SMTP/Secure", 3},   {"Distribute/Fax/G3", 4},
    {"Distribute/Fax/G4", 4},        {"Distribute/IFax", 5},
    {"Distribute/IFax/Secure", 5},   {"Distribute/FileTransfer", 6},
    {"Print", 7},                    {"Invoke/WebService", 8},
    {"Invoke/WebService/Attachment", 8},
};

constexpr const char* kHuman = "Human";

}  // namespace

TLHeaderInfoImpl::TLHeaderInfoImpl() = default;
TLHeaderInfoImpl::~TLHeaderInfoImpl() = default;

const char* TLHeaderInfoImpl::ToString() { return " TLHeaderInfoImplImpl::ToString()"; }
const char* TLHeaderInfoImpl::GetVersion() { return m_version.c_str(); }
void TLHeaderInfoImpl::SetVersion(const char* version) { m_version = OrEmpty(version); }
int TLHeaderInfoImpl::GetProfile() { return m_profile; }

// Takes only 0, 1, 2 and 4; for example 3 gives false and keeps the old profile. The initial -1
// cannot be set here, only restored by Reset.
bool TLHeaderInfoImpl::SetProfile(int profile) {
  if (profile != 0 && profile != 1 && profile != 2 && profile != 4) return false;
  m_profile = profile;
  return true;
}

const char* TLHeaderInfoImpl::GetName() { return m_name.c_str(); }
void TLHeaderInfoImpl::SetName(const char* name) { m_name = OrEmpty(name); }
const char* TLHeaderInfoImpl::GetDescription() { return m_description.c_str(); }
void TLHeaderInfoImpl::SetDescription(const char* text) { m_description = OrEmpty(text); }
const char* TLHeaderInfoImpl::GetCopyright() { return m_copyright.c_str(); }
void TLHeaderInfoImpl::SetCopyright(const char* text) { m_copyright = OrEmpty(text); }
const char* TLHeaderInfoImpl::GetAuthor() { return m_author.c_str(); }
void TLHeaderInfoImpl::SetAuthor(const char* text) { m_author = OrEmpty(text); }
const char* TLHeaderInfoImpl::GetCreatedBy() { return m_creator.c_str(); }
void TLHeaderInfoImpl::SetCreatedBy(const char* text) { m_creator = OrEmpty(text); }
int TLHeaderInfoImpl::GetCreatorIdentifier() { return m_creatorIdentifier; }
void TLHeaderInfoImpl::SetCreatorIdentifier(int identifier) { m_creatorIdentifier = identifier; }
time_t TLHeaderInfoImpl::GetCreationDateTime() { return m_creationTime; }
void TLHeaderInfoImpl::SetCreationDateTime(time_t time) { m_creationTime = time; }
time_t TLHeaderInfoImpl::GetModificationDateTime() { return m_modificationTime; }
void TLHeaderInfoImpl::SetModificationDateTime(time_t time) { m_modificationTime = time; }

// Duplicates are not filtered, so the same text added twice counts twice.
void TLHeaderInfoImpl::AddTargetInterpreter(const char* oid) {
  if (IsValidString(oid)) m_targetInterpreters.emplace_back(oid);
}

// Erases the first equal entry only; a text that was added twice is still listed once afterwards.
// A text that is not listed changes nothing.
void TLHeaderInfoImpl::RemoveTargetInterpreter(const char* oid) {
  if (!IsValidString(oid)) return;
  auto it = std::find(m_targetInterpreters.begin(), m_targetInterpreters.end(), oid);
  if (it != m_targetInterpreters.end()) m_targetInterpreters.erase(it);
}

void TLHeaderInfoImpl::RemoveAllTargetInterpreters() { m_targetInterpreters.clear(); }

int TLHeaderInfoImpl::GetTargetInterpreterCount() {
  return static_cast<int>(m_targetInterpreters.size());
}

const char* TLHeaderInfoImpl::GetTargetInterpreter(int index) {
  // One buffer serves all header objects: the result survives changes to the list, but the next
  // call on any header overwrites it. Copy the text before asking for another index.
  static std::string copy;
  if (index < 0 || index >= GetTargetInterpreterCount()) {
    TL_LOG(TLCoreDebug::eLogError, "TLHeaderInfoImpl::GetTargetInterpreter()",
           "不正なインデックス [%d]", index);
    TL_ASSERT_FAILED();
    TL_ASSERT_FAILED();
    copy.clear();
  } else {
    copy = m_targetInterpreters[static_cast<std::size_t>(index)];
  }
  return copy.c_str();
}

int TLHeaderInfoImpl::GetExecutionHintCount() { return static_cast<int>(m_executionHints.size()); }

const char* TLHeaderInfoImpl::GetExecutionHint(int index) {
  static std::string copy;
  if (index < 0 || index >= GetExecutionHintCount()) {
    TL_LOG(TLCoreDebug::eLogError, "TLHeaderInfoImpl::GetExecutionHint()", "不正なインデックス [%d]",
           index);
    TL_ASSERT_FAILED();
    TL_ASSERT_FAILED();
    copy.clear();
  } else {
    copy = m_executionHints[static_cast<std::size_t>(index)];
  }
  return copy.c_str();
}

// The range test must come first, as it guards the array access. A kind outside 0 to 8 is simply
// false, with no log record.
bool TLHeaderInfoImpl::HasServiceKind(int kind) {
  return kind >= 0 && kind < 9 && m_serviceKinds[kind];
}

void TLHeaderInfoImpl::RemoveAllKeywords() { m_keywords.clear(); }
int TLHeaderInfoImpl::GetKeywordCount() { return static_cast<int>(m_keywords.size()); }

// Null means that no pair has the human scope, while an empty text means that the pair exists with
// its keyword emptied. The pointer refers to the stored keyword and does not outlive a change to
// it.
const char* TLHeaderInfoImpl::GetHumanKeyword() {
  for (const auto& [keyword, scope] : m_keywords) {
    if (scope == kHuman) return keyword.c_str();
  }
  return nullptr;
}

// Overwrites the first human keyword in place, so its position and the keyword count stay the
// same. Null empties that text but keeps the pair; when there is no such pair, null adds nothing.
void TLHeaderInfoImpl::SetHumanKeyword(const char* keyword) {
  for (auto& [text, scope] : m_keywords) {
    if (scope == kHuman) {
      text = OrEmpty(keyword);
      return;
    }
  }
  if (keyword) m_keywords.emplace_back(keyword, kHuman);
}

void TLHeaderInfoImpl::AddExecutionHint(const char* hint) {
  if (IsValidString(hint)) m_executionHints.emplace_back(hint);
}

void TLHeaderInfoImpl::RemoveExecutionHint(const char* hint) {
  if (!IsValidString(hint)) return;
  auto it = std::find(m_executionHints.begin(), m_executionHints.end(), hint);
  if (it != m_executionHints.end()) m_executionHints.erase(it);
}

void TLHeaderInfoImpl::RemoveAllExecutionHints() { m_executionHints.clear(); }

bool TLHeaderInfoImpl::GetKeyword(int index, std::string& keyword, std::string& scope) {
  if (index < 0 || index >= GetKeywordCount()) {
    TL_LOG(TLCoreDebug::eLogError, "TLHeaderInfoImpl::GetKeyword()", "不正なインデックス [%d]",
           index);
    TL_ASSERT_FAILED();
    return false;
  }
  keyword = m_keywords[static_cast<std::size_t>(index)].first;
  scope = m_keywords[static_cast<std::size_t>(index)].second;
  return true;
}

// Unlike hints, keywords are not validated: empty texts are stored, and AddUniqueKeyword relies on
// this for its empty scope.
void TLHeaderInfoImpl::AddKeyword(const char* keyword, const char* scope) {
  m_keywords.emplace_back(OrEmpty(keyword), OrEmpty(scope));
}

bool TLHeaderInfoImpl::HasExecutionHint(const char* hint) const {
  return hint && std::find(m_executionHints.begin(), m_executionHints.end(), hint) !=
                     m_executionHints.end();
}

void TLHeaderInfoImpl::UpdateServiceKinds() {
  // Clearing first drops the flags of hints that were removed since the last run.
  std::fill(std::begin(m_serviceKinds), std::end(m_serviceKinds), false);
  for (const std::string& hint : m_executionHints) {
    for (const auto& row : kServiceHints) {
      // The whole text must be equal, including case: "Print" sets flag 7, but a longer text that
      // begins with "Print" sets none.
      if (hint == row.hint) m_serviceKinds[row.kind] = true;
    }
  }
}

bool TLHeaderInfoImpl::HasUniqueKeyword() const {
  for (const auto& [keyword, scope] : m_keywords) {
    // The marker counts anywhere in the keyword, not just at its start, and the scope is ignored.
    if (keyword.find("_ID4R_") != std::string::npos) return true;
  }
  return false;
}

void TLHeaderInfoImpl::Reset() {
  m_author.clear();
  m_copyright.clear();
  m_creator.clear();
  m_description.clear();
  m_name.clear();
  m_version.clear();
  // -1 marks both numbers as unset, matching the member initializers; 0 would not do for the
  // profile because SetProfile accepts it as a real value.
  m_creatorIdentifier = -1;
  m_profile = -1;
  m_creationTime = 0;
  m_modificationTime = 0;
  m_executionHints.clear();
  m_keywords.clear();
  m_targetInterpreters.clear();
}

void AddUniqueKeyword(TLHeaderInfoImpl& header) {
  // The temporary string lives until the call ends, and AddKeyword copies it. Each call adds
  // another pair, so ask HasUniqueKeyword first where one is enough.
  header.AddKeyword(UniqueKeywordText().c_str(), "");
}

}  // namespace TLCore
