// The in-memory copy of one job-template header (the jt:JobTemplate element).
// The header document owns the one object and hands it out through
// GetHeaderInfo.  Every setter of a part that the writer puts back counts on
// that part's change counter and returns the counter's new value; the writer
// rewrites only the parts whose counter is above 0.
//
// Texts are zero-terminated UTF-8.  Item getters copy the item into a text
// kept per kind of item (target interpreters, execution hints, keywords):
// the pointer stays valid until the next call that uses the same text.
// Getters of single texts point into the field until it is set again.
// Every operation takes the header document's lock (see TLDocumentLock).
#pragma once

#include <tlutil_export.h>

namespace TLU {

class TLUTIL_EXPORT TLHeaderInfo {
 public:
  virtual ~TLHeaderInfo();

  virtual const char* GetVersion() = 0;
  virtual int GetProfile() = 0;
  virtual const char* GetName() = 0;
  virtual int SetName(const char* text) = 0;
  virtual const char* GetDescription() = 0;
  virtual int SetDescription(const char* text) = 0;
  virtual const char* GetCopyright() = 0;
  virtual int SetCopyright(const char* text) = 0;
  virtual const char* GetAuthor() = 0;
  virtual int SetAuthor(const char* text) = 0;
  virtual const char* GetCreatedBy() = 0;
  virtual int SetCreatedBy(const char* text) = 0;
  // Date-times are C time values (seconds since 1970-01-01 UTC); 0 = none.
  virtual long GetCreationDateTime() = 0;
  virtual int SetCreationDateTime(long value) = 0;
  virtual long GetModificationDateTime() = 0;
  virtual int SetModificationDateTime(long value) = 0;
  virtual int AddTargetInterpreter(const char* text) = 0;
  virtual int RemoveTargetInterpreter(const char* text) = 0;
  virtual int RemoveAllTargetInterpreters() = 0;
  virtual int GetTargetInterpreterCount() = 0;
  virtual const char* GetTargetInterpreter(int index) = 0;
  virtual int AddExecutionHint(const char* text) = 0;
  virtual int RemoveExecutionHint(const char* text) = 0;
  virtual int RemoveAllExecutionHints() = 0;
  virtual int GetExecutionHintCount() = 0;
  virtual const char* GetExecutionHint(int index) = 0;
  // Scope: 0 "System", 1 "Human", -1 none.
  virtual void AddKeyword(const char* text, int scope) = 0;
  virtual int RemoveAllKeywords() = 0;
  virtual int GetKeywordCount() = 0;
  virtual const char* GetKeyword(int index) = 0;
  virtual int GetKeywordScope(int index) = 0;
  virtual const char* GetHumanKeyword() = 0;
  virtual void SetHumanKeyword(const char* text) = 0;
  virtual int GetIdentifier() = 0;
};

}  // namespace TLU
