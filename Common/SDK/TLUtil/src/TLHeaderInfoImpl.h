// The one implementation of TLU::TLHeaderInfo: the header's fields, a change
// counter for every part the writer can put back, and the kept item texts.
#pragma once

#include <TLUtil/TLHeaderInfo.h>

#include <string>
#include <vector>

namespace tlu {

// One keyword of the header with its scope (0 "System", 1 "Human", -1 none).
struct TLKeyword {
  virtual ~TLKeyword() = default;
  std::string text;
  int scope = -1;
};

class TLHeaderInfoImpl : public TLU::TLHeaderInfo {
 public:
  // The parts with a change counter, in the header's element order.
  enum Part {
    kName, kDescription, kCopyright, kAuthor, kCreatedBy, kCreationDateTime,
    kModificationDateTime, kTargetInterpreters, kExecutionHints, kKeywords, kPartCount
  };

  const char* GetVersion() override;
  int GetProfile() override;
  const char* GetName() override;
  int SetName(const char* text) override;
  const char* GetDescription() override;
  int SetDescription(const char* text) override;
  const char* GetCopyright() override;
  int SetCopyright(const char* text) override;
  const char* GetAuthor() override;
  int SetAuthor(const char* text) override;
  const char* GetCreatedBy() override;
  int SetCreatedBy(const char* text) override;
  long GetCreationDateTime() override;
  int SetCreationDateTime(long value) override;
  long GetModificationDateTime() override;
  int SetModificationDateTime(long value) override;
  int AddTargetInterpreter(const char* text) override;
  int RemoveTargetInterpreter(const char* text) override;
  int RemoveAllTargetInterpreters() override;
  int GetTargetInterpreterCount() override;
  const char* GetTargetInterpreter(int index) override;
  int AddExecutionHint(const char* text) override;
  int RemoveExecutionHint(const char* text) override;
  int RemoveAllExecutionHints() override;
  int GetExecutionHintCount() override;
  const char* GetExecutionHint(int index) override;
  void AddKeyword(const char* text, int scope) override;
  int RemoveAllKeywords() override;
  int GetKeywordCount() override;
  const char* GetKeyword(int index) override;
  int GetKeywordScope(int index) override;
  const char* GetHumanKeyword() override;
  void SetHumanKeyword(const char* text) override;
  int GetIdentifier() override;

  // Parts that callers may only read; set by the reader, no counter.
  virtual void SetVersion(const char* text);
  virtual bool SetProfile(int value);
  virtual void SetIdentifier(int value);

  // True when the part mirrored by the element of that name was changed.
  bool IsModified(const char* element);
  void ResetModified();
  // Back to the state of a new object (texts empty, times 0, profile -1, ...).
  void Reset();

  // The element name of a part ("jt:Name" ...).
  static const char* ElementName(Part part);

 private:
  int Count(Part part);
  int SetText(std::string& field, Part part, const char* text);

  std::string version_;
  int profile_ = -1;
  std::string name_, description_, copyright_, author_, createdBy_;
  int identifier_ = 0;
  long creation_ = 0;
  long modification_ = 0;
  std::vector<std::string> interpreters_;
  std::vector<std::string> hints_;
  std::vector<TLKeyword> keywords_;
  int counters_[kPartCount] = {};
  // Kept item texts: one per kind of list item.
  std::string keptInterpreter_, keptHint_, keptKeyword_;
};

}  // namespace tlu
