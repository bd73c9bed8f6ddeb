/*
 * Keeps a job template's header fields in memory, with one change counter for each part that has
 * an element name. Setters and the calls that add or remove items raise the counter of their part,
 * and IsModified turns an element name into a yes or no for the document writer. Version, profile
 * and identifier have no counter. List getters hand out pointers to kept copies, which last until
 * the next call that fills the same copy. The public methods that touch the fields enter TLU_GUARD
 * first.
 */
#include "TLHeaderInfoImpl.h"

#include "TLLock.h"
#include "TLLog.h"

#include <algorithm>
#include <cstring>

namespace TLU {
TLHeaderInfo::~TLHeaderInfo() = default;
}

namespace tlu {
namespace {

// Indexed by Part, so the order has to match the enumerators. ElementName and IsModified both rely
// on it.
const char* const kElementNames[TLHeaderInfoImpl::kPartCount] = {
    "jt:Name", "jt:Description", "jt:Copyright", "jt:Author", "jt:CreatedBy",
    "jt:CreationDateTime", "jt:ModificationDateTime", "jt:TargetInterpreters",
    "jt:ExecutionHints", "jt:Keywords"};

// Null and empty text are both refused with a warning.
bool IsValidString(const char* text) {
  if (text && *text) return true;
  TLU_LOG(eLogWarning, "IsValidString()", "不正な文字列");
  return false;
}

// The item at index copied into the kept text, or null with an Error record.
const char* ItemAt(const std::vector<std::string>& list, int index, std::string& kept,
                   const char* function) {
  if (index >= 0 && static_cast<size_t>(index) < list.size()) {
    // The copy keeps the returned pointer usable when the list changes later. The next successful
    // call with the same KEPT overwrites it.
    kept = list[static_cast<size_t>(index)];
    return kept.c_str();
  }
  TLU_LOGF(eLogError, function, "不正なインデックス [%d]", index);
  TLU_ASSERT_FAILED();
  return nullptr;
}

// Compares the exact text and removes one match only: taking "a" from {a, b, a} leaves {b, a}.
// Text that is not in the list changes nothing.
void RemoveFirst(std::vector<std::string>& list, const char* text) {
  if (!IsValidString(text)) return;
  auto it = std::find(list.begin(), list.end(), std::string(text));
  if (it != list.end()) list.erase(it);
}

}  // namespace

const char* TLHeaderInfoImpl::ElementName(Part part) { return kElementNames[part]; }

// Returns the count including this change, so the first one after a reset gives 1. Takes no guard
// itself; callers already hold it.
int TLHeaderInfoImpl::Count(Part part) { return ++counters_[part]; }

int TLHeaderInfoImpl::SetText(std::string& field, Part part, const char* text) {
  TLU_GUARD();
  // Null is stored as empty text and counts as a change like any other value.
  field = text ? text : "";
  return Count(part);
}

const char* TLHeaderInfoImpl::GetVersion() { TLU_GUARD(); return version_.c_str(); }
int TLHeaderInfoImpl::GetProfile() { TLU_GUARD(); return profile_; }
// The text getters point into the field itself, so the pointer is good only until that field is
// set or reset.
const char* TLHeaderInfoImpl::GetName() { TLU_GUARD(); return name_.c_str(); }
int TLHeaderInfoImpl::SetName(const char* text) { return SetText(name_, kName, text); }
const char* TLHeaderInfoImpl::GetDescription() { TLU_GUARD(); return description_.c_str(); }
int TLHeaderInfoImpl::SetDescription(const char* text) {
  return SetText(description_, kDescription, text);
}
const char* TLHeaderInfoImpl::GetCopyright() { TLU_GUARD(); return copyright_.c_str(); }
int TLHeaderInfoImpl::SetCopyright(const char* text) { return SetText(copyright_, kCopyright, text); }
const char* TLHeaderInfoImpl::GetAuthor() { TLU_GUARD(); return author_.c_str(); }
int TLHeaderInfoImpl::SetAuthor(const char* text) { return SetText(author_, kAuthor, text); }
const char* TLHeaderInfoImpl::GetCreatedBy() { TLU_GUARD(); return createdBy_.c_str(); }
int TLHeaderInfoImpl::SetCreatedBy(const char* text) { return SetText(createdBy_, kCreatedBy, text); }
int TLHeaderInfoImpl::GetIdentifier() { TLU_GUARD(); return identifier_; }

long TLHeaderInfoImpl::GetCreationDateTime() { TLU_GUARD(); return creation_; }
int TLHeaderInfoImpl::SetCreationDateTime(long value) {
  TLU_GUARD();
  creation_ = value;
  return Count(kCreationDateTime);
}
long TLHeaderInfoImpl::GetModificationDateTime() { TLU_GUARD(); return modification_; }
int TLHeaderInfoImpl::SetModificationDateTime(long value) {
  TLU_GUARD();
  modification_ = value;
  return Count(kModificationDateTime);
}

int TLHeaderInfoImpl::AddTargetInterpreter(const char* text) {
  TLU_GUARD();
  if (IsValidString(text)) interpreters_.emplace_back(text);
  // The counter goes up even when the text was refused, so the result counts calls and is not the
  // length of the list.
  return Count(kTargetInterpreters);
}
int TLHeaderInfoImpl::RemoveTargetInterpreter(const char* text) {
  TLU_GUARD();
  RemoveFirst(interpreters_, text);
  // Counts as a change also when nothing matched.
  return Count(kTargetInterpreters);
}
int TLHeaderInfoImpl::RemoveAllTargetInterpreters() {
  TLU_GUARD();
  interpreters_.clear();
  return Count(kTargetInterpreters);
}
int TLHeaderInfoImpl::GetTargetInterpreterCount() {
  TLU_GUARD();
  return static_cast<int>(interpreters_.size());
}
const char* TLHeaderInfoImpl::GetTargetInterpreter(int index) {
  TLU_GUARD();
  return ItemAt(interpreters_, index, keptInterpreter_, "TLHeaderInfoImpl::GetTargetInterpreter()");
}

int TLHeaderInfoImpl::AddExecutionHint(const char* text) {
  TLU_GUARD();
  if (IsValidString(text)) hints_.emplace_back(text);
  return Count(kExecutionHints);
}
int TLHeaderInfoImpl::RemoveExecutionHint(const char* text) {
  TLU_GUARD();
  RemoveFirst(hints_, text);
  return Count(kExecutionHints);
}
int TLHeaderInfoImpl::RemoveAllExecutionHints() {
  TLU_GUARD();
  // With the counter raised and no hint left, the writer removes the jt:ExecutionHints element.
  hints_.clear();
  return Count(kExecutionHints);
}
int TLHeaderInfoImpl::GetExecutionHintCount() {
  TLU_GUARD();
  return static_cast<int>(hints_.size());
}
const char* TLHeaderInfoImpl::GetExecutionHint(int index) {
  TLU_GUARD();
  return ItemAt(hints_, index, keptHint_, "TLHeaderInfoImpl::GetExecutionHint()");
}

// Other than the two plain lists, keywords accept null or empty text, stored as "". The scope is
// stored unchecked.
void TLHeaderInfoImpl::AddKeyword(const char* text, int scope) {
  TLU_GUARD();
  TLKeyword keyword;
  keyword.text = text ? text : "";
  keyword.scope = scope;
  keywords_.push_back(std::move(keyword));
  Count(kKeywords);
}
int TLHeaderInfoImpl::RemoveAllKeywords() {
  TLU_GUARD();
  keywords_.clear();
  return Count(kKeywords);
}
int TLHeaderInfoImpl::GetKeywordCount() {
  TLU_GUARD();
  return static_cast<int>(keywords_.size());
}
const char* TLHeaderInfoImpl::GetKeyword(int index) {
  TLU_GUARD();
  if (index < 0 || static_cast<size_t>(index) >= keywords_.size()) {
    TLU_ASSERT_FAILED();
    return nullptr;
  }
  // This buffer is shared with GetHumanKeyword, so a call to either one replaces the text the
  // other returned.
  keptKeyword_ = keywords_[static_cast<size_t>(index)].text;
  return keptKeyword_.c_str();
}
int TLHeaderInfoImpl::GetKeywordScope(int index) {
  TLU_GUARD();
  if (index < 0 || static_cast<size_t>(index) >= keywords_.size()) {
    TLU_ASSERT_FAILED();
    return -1;
  }
  return keywords_[static_cast<size_t>(index)].scope;
}
// The first keyword with scope 1 wins. Null means there is none, while an empty string means there
// is one without text.
const char* TLHeaderInfoImpl::GetHumanKeyword() {
  TLU_GUARD();
  for (const TLKeyword& keyword : keywords_) {
    if (keyword.scope == 1) {
      keptKeyword_ = keyword.text;
      return keptKeyword_.c_str();
    }
  }
  return nullptr;
}
void TLHeaderInfoImpl::SetHumanKeyword(const char* text) {
  TLU_GUARD();
  // Counted up front because the loop returns early. Only the first human keyword is changed; if
  // there is none, a new one is appended.
  Count(kKeywords);
  for (TLKeyword& keyword : keywords_) {
    if (keyword.scope == 1) {
      keyword.text = text ? text : "";
      return;
    }
  }
  TLKeyword keyword;
  keyword.text = text ? text : "";
  keyword.scope = 1;
  keywords_.push_back(std::move(keyword));
}

void TLHeaderInfoImpl::SetVersion(const char* text) {
  TLU_GUARD();
  // No counter is raised, so IsModified does not show a new version.
  version_ = text ? text : "";
}
bool TLHeaderInfoImpl::SetProfile(int value) {
  TLU_GUARD();
  // A value outside 0, 1, 2 and 4, such as 3, is refused and the old profile stays. The -1 that
  // Reset stores cannot be set here.
  if (value != 0 && value != 1 && value != 2 && value != 4) return false;
  profile_ = value;
  return true;
}
void TLHeaderInfoImpl::SetIdentifier(int value) {
  TLU_GUARD();
  identifier_ = value;
}

bool TLHeaderInfoImpl::IsModified(const char* element) {
  TLU_GUARD();
  if (!element) {
    TLU_ASSERT_FAILED();
    return false;
  }
  for (int part = 0; part < kPartCount; ++part) {
    // Names are compared by content. One that is not in the table, such as "jt:version", falls
    // through to false.
    if (std::strcmp(element, kElementNames[part]) == 0) return counters_[part] > 0;
  }
  return false;
}

void TLHeaderInfoImpl::ResetModified() {
  TLU_GUARD();
  // Clears the counters only; the values stay and count as unchanged from here on.
  std::fill(std::begin(counters_), std::end(counters_), 0);
}

// Leaves the kept copies alone, so pointers from the list getters survive. ResetModified enters
// the guard a second time, which therefore has to allow nesting.
void TLHeaderInfoImpl::Reset() {
  TLU_GUARD();
  version_.clear();
  profile_ = -1;
  name_.clear();
  description_.clear();
  copyright_.clear();
  author_.clear();
  createdBy_.clear();
  identifier_ = 0;
  creation_ = 0;
  modification_ = 0;
  interpreters_.clear();
  hints_.clear();
  keywords_.clear();
  ResetModified();
}

}  // namespace tlu
