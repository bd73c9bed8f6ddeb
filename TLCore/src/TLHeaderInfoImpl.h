// The header of the job template.
#pragma once

#include "TLLog.h"

#include <TLCore/TLHeaderInfo.h>

#include <string>
#include <utility>
#include <vector>

namespace TLCore {

class TLCORE_INTERNAL TLHeaderInfoImpl : public TLHeaderInfo {
 public:
  TLHeaderInfoImpl();
  ~TLHeaderInfoImpl() override;

  const char* ToString() override;
  const char* GetVersion() override;
  void SetVersion(const char* version) override;
  int GetProfile() override;
  bool SetProfile(int profile) override;
  const char* GetName() override;
  void SetName(const char* name) override;
  const char* GetDescription() override;
  void SetDescription(const char* description) override;
  const char* GetCopyright() override;
  void SetCopyright(const char* copyright) override;
  const char* GetAuthor() override;
  void SetAuthor(const char* author) override;
  const char* GetCreatedBy() override;
  void SetCreatedBy(const char* creator) override;
  int GetCreatorIdentifier() override;
  void SetCreatorIdentifier(int identifier) override;
  time_t GetCreationDateTime() override;
  void SetCreationDateTime(time_t time) override;
  time_t GetModificationDateTime() override;
  void SetModificationDateTime(time_t time) override;
  void AddTargetInterpreter(const char* oid) override;
  void RemoveTargetInterpreter(const char* oid) override;
  void RemoveAllTargetInterpreters() override;
  int GetTargetInterpreterCount() override;
  const char* GetTargetInterpreter(int index) override;
  int GetExecutionHintCount() override;
  const char* GetExecutionHint(int index) override;
  bool HasServiceKind(int kind) override;
  void RemoveAllKeywords() override;
  int GetKeywordCount() override;
  const char* GetHumanKeyword() override;
  void SetHumanKeyword(const char* keyword) override;
  virtual void AddExecutionHint(const char* hint);
  virtual void RemoveExecutionHint(const char* hint);
  virtual void RemoveAllExecutionHints();

  // The keyword pair at INDEX; false (texts unchanged) outside the list.
  bool GetKeyword(int index, std::string& keyword, std::string& scope);
  void AddKeyword(const char* keyword, const char* scope);
  bool HasExecutionHint(const char* hint) const;
  // Derives the nine service-kind flags from the execution hints.
  void UpdateServiceKinds();
  // True when some keyword holds the unique-keyword prefix.
  bool HasUniqueKeyword() const;
  // Back to the state of a new document (the service-kind flags stay).
  void Reset();

 private:
  std::string m_version;
  int m_profile = -1;
  std::string m_name;
  std::string m_description;
  std::string m_copyright;
  std::string m_author;
  std::string m_creator;
  int m_creatorIdentifier = -1;
  time_t m_creationTime = 0;
  time_t m_modificationTime = 0;
  std::vector<std::string> m_targetInterpreters;
  std::vector<std::string> m_executionHints;
  bool m_serviceKinds[9] = {};
  std::vector<std::pair<std::string, std::string>> m_keywords;
};

// Adds the unique keyword ("_ID4R_" and a new GUID) with the empty scope.
TLCORE_INTERNAL void AddUniqueKeyword(TLHeaderInfoImpl& header);

}  // namespace TLCore
