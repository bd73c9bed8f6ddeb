// Recording stand-ins for the header info and the setup node, so that the
// reader can be driven and checked on its own.
#pragma once

#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLHeaderInfo.h>
#include <TLCore/TLSetupNode.h>

#include <memory>
#include <string>
#include <vector>

namespace tltest {

class FakeHeader : public TLCore::TLHeaderInfo {
 public:
  std::string version, name, description, copyright, author, createdBy;
  int profile = -1, creatorId = -1;
  time_t created = 0, modified = 0;
  std::vector<std::string> targets;

  const char* ToString() override { return ""; }
  const char* GetVersion() override { return version.c_str(); }
  void SetVersion(const char* v) override { version = v; }
  int GetProfile() override { return profile; }
  bool SetProfile(int p) override { profile = p; return true; }
  const char* GetName() override { return name.c_str(); }
  void SetName(const char* v) override { name = v; }
  const char* GetDescription() override { return description.c_str(); }
  void SetDescription(const char* v) override { description = v; }
  const char* GetCopyright() override { return copyright.c_str(); }
  void SetCopyright(const char* v) override { copyright = v; }
  const char* GetAuthor() override { return author.c_str(); }
  void SetAuthor(const char* v) override { author = v; }
  const char* GetCreatedBy() override { return createdBy.c_str(); }
  void SetCreatedBy(const char* v) override { createdBy = v; }
  int GetCreatorIdentifier() override { return creatorId; }
  void SetCreatorIdentifier(int v) override { creatorId = v; }
  time_t GetCreationDateTime() override { return created; }
  void SetCreationDateTime(time_t v) override { created = v; }
  time_t GetModificationDateTime() override { return modified; }
  void SetModificationDateTime(time_t v) override { modified = v; }
  void AddTargetInterpreter(const char* oid) override { targets.emplace_back(oid); }
  void RemoveTargetInterpreter(const char*) override {}
  void RemoveAllTargetInterpreters() override { targets.clear(); }
  int GetTargetInterpreterCount() override { return static_cast<int>(targets.size()); }
  const char* GetTargetInterpreter(int i) override { return targets.at(i).c_str(); }
  int GetExecutionHintCount() override { return 0; }
  const char* GetExecutionHint(int) override { return ""; }
  bool HasServiceKind(int) override { return false; }
  void RemoveAllKeywords() override {}
  int GetKeywordCount() override { return 0; }
  const char* GetHumanKeyword() override { return ""; }
  void SetHumanKeyword(const char*) override {}
};

class FakeGroup : public TLCore::TLEditGroup {
 public:
  FakeGroup(const char* n, const char* l) : name(n), label(l) {}
  ~FakeGroup() override {
    for (auto* item : items) TLCore::TLEditItemDetailInfo::DeleteInstance(item);
  }
  std::string name, label;
  std::vector<TLCore::TLEditItemDetailInfo*> items;

  const char* GetName() override { return name.c_str(); }
  const char* GetLabel() override { return label.c_str(); }
  const char* ToString() override { return ""; }
  int GetEditItemDetailInfoCount() override { return static_cast<int>(items.size()); }
  TLCore::TLEditItemDetailInfo* GetEditItemDetailInfo(int i) override { return items.at(i); }
  TLCore::TLEditItemDetailInfo* ExtractEditItemDetailInfo(int) override { return nullptr; }
  TLCore::TLResult InsertEditItemDetailInfo(TLCore::TLEditItemDetailInfo*, int) override {
    return TLCore::eNotPermitted;
  }
  TLCore::TLResult RemoveEditItemDetailInfo(int) override { return TLCore::eNotPermitted; }
  TLCore::TLResult RemoveEditItemDetailInfo(TLCore::TLEditItemDetailInfo*) override {
    return TLCore::eNotPermitted;
  }
  void AddEditItemDetailInfo(TLCore::TLEditItemDetailInfo* item) override { items.push_back(item); }
};

class FakeSetup : public TLCore::TLSetupNode {
 public:
  std::vector<std::unique_ptr<FakeGroup>> groups;

  int GetEditGroupCount() override { return static_cast<int>(groups.size()); }
  TLCore::TLEditGroup* GetEditGroup(int i) override { return groups.at(i).get(); }
  void AddEditGroup(TLCore::TLEditGroup* group) override {
    groups.emplace_back(static_cast<FakeGroup*>(group));
  }
  void RemoveEditGroup(TLCore::TLEditGroup*) override {}
  TLCore::TLEditGroup* CreateEditGroup(const char* name, const char* label) override {
    return new FakeGroup(name, label);
  }
  const char* ToString() override { return ""; }
  FakeGroup& Group(int i) { return *groups.at(i); }
};

}  // namespace tltest
