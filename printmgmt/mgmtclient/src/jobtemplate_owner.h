// The owners of job templates: the owner record, its Owner element, and the
// owner interface in its plain and paging forms.
#pragma once

#include "NVxmiJobTemplateOwner.h"
#include "frame_types.h"
#include "management_base.h"

#include <fd/xml/dom.h>

#include <string>

namespace NVxmi::detail {

class CJobTemplateOwner final : public IJobTemplateOwner {
 public:
  const char* get_owner() const override { return owner_.narrow(); }
  long get_owner_type(bool* present) const override {
    if (present) *present = type_.present();
    return type_.value();
  }
  void set_owner(const char* owner) override { owner_.assign(owner); }
  void set_owner_type(long type) override { type_.set(type); }
  void release() override { delete this; }
  const char* get_identifier() const override { return identifier_.narrow(); }
  void set_identifier(const char* identifier) override { identifier_.assign(identifier); }

  // An identifier, an owner or an owner type is set.
  static bool has_content(const IJobTemplateOwner& owner);

 private:
  ~CJobTemplateOwner() override = default;
  CDualString identifier_;
  CDualString owner_;
  COptionalLong type_;
};

// The element name of an owner type ("UserID", "MailBoxID"), null for other
// values; and the type of an element name (0 for unknown names and null).
const char* owner_type_name(long type);
long owner_type_value(const char* name);

// The owner namespace ("jto").
const std::string& owner_namespace();

// OWNER as the element "Owner" in NS with PREFIX, its child (UserID or
// MailBoxID) always in the owner namespace with "jto".  -2 for a null NS or
// PREFIX; nothing for a null OWNER; else 0.
long write_jobtemplate_owner(CLoggedSerializer& out, const IJobTemplateOwner* owner, const char* ns,
                             const char* prefix);

// A new record from an answered JobTemplate element (its Identifier and the
// first child of its Owner); null when out of memory.
IJobTemplateOwner* read_owner_entry(const fd::xml::Node& entry);

class CJobTemplateOwnerManagement : public IJobTemplateOwnerManagement, public CManagementBase {
 public:
  static IJobTemplateOwnerManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CJobTemplateOwnerManagement*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  IJobTemplateOwner* create_jobtemplate_owner(long* result) override;
  IPmcPtrList<IJobTemplateOwner>* create_jobtemplate_owner_list(long* result) override;
  long get_jobtemplate_owner(const char* identifier, IScope* scope, IPmcStringBuffer<char>* context,
                             IPmcPtrList<IJobTemplateOwner>** owners, IFault** fault) override;
  long set_jobtemplate_owner(IPmcPtrList<IJobTemplateOwner>* owners, IPmcPtrList<IJobTemplateOwner>** result,
                             IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) override;

  static constexpr const char kServiceName[] = "JobTemplateOwner";

 protected:
  CJobTemplateOwnerManagement() = default;
  ~CJobTemplateOwnerManagement() override = default;
};

// The paging form: get_jobtemplate_owner in windows of CHUNK owners.
class CJobTemplateOwnerManagementSplit final : public IJobTemplateOwnerManagement {
 public:
  static IJobTemplateOwnerManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Wraps PLAIN (taken over); for tests that replace the plain object.
  CJobTemplateOwnerManagementSplit(IJobTemplateOwnerManagement* plain, unsigned long chunk)
      : plain_(plain), chunk_(chunk) {}

  long query_interface(const char* id, void** out) override { return plain_->query_interface(id, out); }
  long query_interface(const char* id, void** out) const override { return plain_->query_interface(id, out); }
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  void release() override { delete this; }
  IJobTemplateOwner* create_jobtemplate_owner(long* result) override {
    return plain_->create_jobtemplate_owner(result);
  }
  IPmcPtrList<IJobTemplateOwner>* create_jobtemplate_owner_list(long* result) override {
    return plain_->create_jobtemplate_owner_list(result);
  }
  long get_jobtemplate_owner(const char* identifier, IScope* scope, IPmcStringBuffer<char>* context,
                             IPmcPtrList<IJobTemplateOwner>** owners, IFault** fault) override;
  long set_jobtemplate_owner(IPmcPtrList<IJobTemplateOwner>* owners, IPmcPtrList<IJobTemplateOwner>** result,
                             IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) override {
    return plain_->set_jobtemplate_owner(owners, result, fault, fault_details);
  }

 private:
  ~CJobTemplateOwnerManagementSplit() override {
    if (plain_) plain_->release();
  }
  IJobTemplateOwnerManagement* plain_;
  unsigned long chunk_;
};

}  // namespace NVxmi::detail
