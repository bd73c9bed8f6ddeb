// The job template's header (name, description, dates, target models,
// execution hints, keywords).  Not exported: reached through the document.
#pragma once

#include <ctime>

namespace TLCore {

// Every operation but the destructor is pure and the destructor is inline, so callers go through
// the virtual table and need no symbol from the library; a non-inline member added here would
// break that.
class TLHeaderInfo {
 public:
  virtual ~TLHeaderInfo() = default;
  virtual const char* ToString() = 0;
  virtual const char* GetVersion() = 0;
  virtual void SetVersion(const char* version) = 0;
  virtual int GetProfile() = 0;
  // The only setter here that reports a result; the others return nothing.
  virtual bool SetProfile(int profile) = 0;
  virtual const char* GetName() = 0;
  virtual void SetName(const char* name) = 0;
  virtual const char* GetDescription() = 0;
  virtual void SetDescription(const char* description) = 0;
  virtual const char* GetCopyright() = 0;
  virtual void SetCopyright(const char* copyright) = 0;
  virtual const char* GetAuthor() = 0;
  virtual void SetAuthor(const char* author) = 0;
  virtual const char* GetCreatedBy() = 0;
  virtual void SetCreatedBy(const char* creator) = 0;
  virtual int GetCreatorIdentifier() = 0;
  virtual void SetCreatorIdentifier(int identifier) = 0;
  // Seconds since 1970-01-01T00:00:00Z; 0 for none.
  virtual time_t GetCreationDateTime() = 0;
  // Takes the same seconds as the getter, with 0 for no date.
  virtual void SetCreationDateTime(time_t time) = 0;
  virtual time_t GetModificationDateTime() = 0;
  virtual void SetModificationDateTime(time_t time) = 0;
  virtual void AddTargetInterpreter(const char* oid) = 0;
  virtual void RemoveTargetInterpreter(const char* oid) = 0;
  virtual void RemoveAllTargetInterpreters() = 0;
  virtual int GetTargetInterpreterCount() = 0;
  virtual const char* GetTargetInterpreter(int index) = 0;
  // Hints can only be counted and read through this interface; it has no operation to add or
  // remove one.
  virtual int GetExecutionHintCount() = 0;
  virtual const char* GetExecutionHint(int index) = 0;
  virtual bool HasServiceKind(int kind) = 0;
  virtual void RemoveAllKeywords() = 0;
  virtual int GetKeywordCount() = 0;
  // Takes no index, unlike the other list getters, so a caller sees one human keyword whatever
  // GetKeywordCount returns.
  virtual const char* GetHumanKeyword() = 0;
  virtual void SetHumanKeyword(const char* keyword) = 0;
};

}  // namespace TLCore
