// Accounting relations: the relation records, their faults, and the
// interface in its plain and paging forms.
#pragma once

#include "NVxmiAccountingRelation.h"
#include "frame_types.h"
#include "management_base.h"
#include "ptr_list.h"

#include <string>

namespace NVxmi::detail {

// The accounting-relation namespace ("acr").
const std::string& accounting_relation_namespace();

// A relation is the list of its related IDs with a key beside it. Whether the key is an account or
// a user is not stored here: the key type given with each call decides that.
class CRelation final : public CListForwarder<IRelation, const char> {
 public:
  // A new relation without key or IDs; null when out of memory.
  static CRelation* create();
  // The destructor is private, so this is how a caller disposes of a relation.
  void release() override { delete this; }
  // May be called again to replace the key, as reading an answer does when it meets a second key
  // element.
  void set_key(const char* key) override { key_.assign(key); }
  // The writer tests this for null to tell a relation without a key.
  const char* key() const override { return key_.narrow(); }
  // Something to send: a key or at least one ID.
  bool has_content() const { return key_.is_set() || get_count() > 0; }

 private:
  // Private so that create stays the one way in, where a failed allocation of the list has already
  // been dealt with.
  explicit CRelation(IPmcPtrList<const char>* ids) : CListForwarder(ids) {}
  ~CRelation() override = default;
  CDualString key_;
};

// One refused relation: the key it was sent under, and as list items the details of what went
// wrong.
class CRelationFault final : public CListForwarder<IRelationFault, IFaultDetail> {
 public:
  // Returns null when the list or the object cannot be allocated.
  static CRelationFault* create();
  void release() override { delete this; }
  const char* key() const override { return key_.narrow(); }
  // Called on the concrete type while an answer is read; callers get the fault through the
  // interface, where they read the key.
  void set_key(const char* key) { key_.assign(key); }

 private:
  explicit CRelationFault(IPmcPtrList<IFaultDetail>* details) : CListForwarder(details) {}
  ~CRelationFault() override = default;
  CDualString key_;
};

// Presents one fault detail as a key fault by passing its calls on, and adds which kind of key was
// refused.
class CRelationKeyFault final : public IRelationKeyFault {
 public:
  // Takes DETAIL over.
  CRelationKeyFault(IFaultDetail* detail, long key_type) : detail_(detail), key_type_(key_type) {}
  // This and the three getters below read from the detail, which therefore has to live as long as
  // this object.
  const char* get_identifier() const override { return detail_->get_identifier(); }
  IFault::ECode get_code() const override { return detail_->get_code(); }
  IFault::ESubCode get_subcode() const override { return detail_->get_subcode(); }
  IPmcPtrList<IFaultReason>* get_reasons() const override { return detail_->get_reasons(); }
  void release() override { delete this; }
  // 0 for AccountID and 1 for UserID; the reader creates no object with another value.
  long key_type() const override { return key_type_; }

 private:
  // Frees the detail with the object, so whoever passed it in must not release it as well.
  ~CRelationKeyFault() override { detail_->release(); }
  IFaultDetail* detail_;
  long key_type_;
};

// The plain form: one method call makes one exchange with the device, under the lock of the
// object.
class CAccountingRelationManagement : public IAccountingRelationManagement, public CManagementBase {
 public:
  static IAccountingRelationManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  // Casts constness away because query_settings is a non-const method; the answer matches that of
  // the overload above.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CAccountingRelationManagement*>(this)->query_settings(id, out);
  }
  // Answers -4 for every id and does not write the output.
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  // The caller fills the new relation and puts it in a list for add_relation or delete_relation.
  IRelation* create_relation(long* result) override;
  IPmcPtrList<IRelation>* create_relation_list(long* result) override;
  // Returns 0 even when single relations were refused, provided the answer could be read; the two
  // fault lists tell which.
  long add_relation(long key_type, IPmcPtrList<IRelation>* relations, IPmcPtrList<IRelation>** answered,
                    IFault** fault, IPmcPtrList<IRelationKeyFault>** key_faults,
                    IPmcPtrList<IRelationFault>** relation_faults) override;
  // Refuses the whole request with -2 if one of the relations has no related IDs.
  long delete_relation(long key_type, IPmcPtrList<IRelation>* relations, IPmcPtrList<IRelation>** answered,
                       IFault** fault, IPmcPtrList<IRelationKeyFault>** key_faults,
                       IPmcPtrList<IRelationFault>** relation_faults) override;
  // Key and relation must not be null; scope and context are passed on without a test.
  long get_relation(long key_type, const char* key, IScope* scope, IPmcStringBuffer<char>* context,
                    IRelation** relation, IFault** fault) override;

  static constexpr const char kServiceName[] = "AccountingRelation";

 protected:
  // Protected, so objects are made through create and ended through release.
  CAccountingRelationManagement() = default;
  ~CAccountingRelationManagement() override = default;

 private:
  // The operation name is more than a label: it selects the check for deletions and names the
  // answer element to look for.
  long change(const char* method, const char* operation, long key_type, IPmcPtrList<IRelation>* relations,
              IPmcPtrList<IRelation>** answered, IFault** fault, IPmcPtrList<IRelationKeyFault>** key_faults,
              IPmcPtrList<IRelationFault>** relation_faults);
};

// The paging form: get_relation in windows of CHUNK related IDs, merged into
// one relation without key.
class CAccountingRelationManagementSplit final : public IAccountingRelationManagement {
 public:
  static IAccountingRelationManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Takes the plain object over; it is released in the destructor.
  CAccountingRelationManagementSplit(IAccountingRelationManagement* plain, unsigned long chunk)
      : plain_(plain), chunk_(chunk) {}

  // Settings live in the plain object, so queries are answered there.
  long query_interface(const char* id, void** out) override { return plain_->query_interface(id, out); }
  long query_interface(const char* id, void** out) const override { return plain_->query_interface(id, out); }
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  // Also ends the plain object, by way of the destructor.
  void release() override { delete this; }
  // Relations come from the plain object, so one made here suits either form.
  IRelation* create_relation(long* result) override { return plain_->create_relation(result); }
  IPmcPtrList<IRelation>* create_relation_list(long* result) override { return plain_->create_relation_list(result); }
  // Adding and deleting are not paged; the list goes to the device in one request.
  long add_relation(long key_type, IPmcPtrList<IRelation>* relations, IPmcPtrList<IRelation>** answered,
                    IFault** fault, IPmcPtrList<IRelationKeyFault>** key_faults,
                    IPmcPtrList<IRelationFault>** relation_faults) override {
    return plain_->add_relation(key_type, relations, answered, fault, key_faults, relation_faults);
  }
  long delete_relation(long key_type, IPmcPtrList<IRelation>* relations, IPmcPtrList<IRelation>** answered,
                       IFault** fault, IPmcPtrList<IRelationKeyFault>** key_faults,
                       IPmcPtrList<IRelationFault>** relation_faults) override {
    return plain_->delete_relation(key_type, relations, answered, fault, key_faults, relation_faults);
  }
  long get_relation(long key_type, const char* key, IScope* scope, IPmcStringBuffer<char>* context,
                    IRelation** relation, IFault** fault) override;

 private:
  ~CAccountingRelationManagementSplit() override { plain_->release(); }
  IAccountingRelationManagement* plain_;
  // Limits the related IDs asked for in one window; it does not limit the lists sent by add or
  // delete.
  unsigned long chunk_;
};

}  // namespace NVxmi::detail
