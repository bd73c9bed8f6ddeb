// Users: the records, the interface in its plain and paging forms.
#pragma once

#include "NVxmiUser.h"
#include "frame_types.h"
#include "management_base.h"
#include "split.h"

#include <string>

namespace NVxmi::detail {

// The user namespace ("usr") and the one of its Role elements ("usr2").
const std::string& user_namespace();
// The first call and later ones give the same kind of reference as user_namespace, so a caller can
// keep c_str() only as long as that string lives.
const std::string& user_role_namespace();

// One user as it is passed to add_user and set_user and comes back from get_user. The destructor
// is private, so an instance can live only on the heap and ends through release.
class CUserRecord final : public IUserRecord {
 public:
  void set_user_id(const char* id) override { user_id_.assign(id); }
  // The narrow and the wide setter write the same member, so the last call of either decides what
  // both getters give.
  void set_display_name(const char* name) override { display_name_.assign(name); }
  void set_display_name_wide(const wchar_t* name) override { display_name_.assign_wide(name); }
  void set_card_id(const char* id) override { card_id_.assign(id); }
  void set_index(const char* index) override { index_.assign(index); }
  const char* get_user_id() const override { return user_id_.narrow(); }
  const char* get_display_name() const override { return display_name_.narrow(); }
  const wchar_t* get_display_name_wide() const override { return display_name_.wide(); }
  const char* get_card_id() const override { return card_id_.narrow(); }
  const char* get_index() const override { return index_.narrow(); }
  // There is no reference count: the first release ends the object, and pointers got from its
  // getters must not be used afterwards.
  void release() override { delete this; }
  const char* get_encrypted_password() const override { return passwords_.second(); }
  long set_roles(IPmcPtrList<const char>* roles) override;
  // Gives the record's own list, or null when none is held. The destructor releases that list, so
  // a caller must not release it.
  IPmcPtrList<const char>* get_roles() const override { return roles_; }
  // The plain password is the first text of passwords_, the encrypted one the second. The two
  // setters have to keep to these slots, because the getters read them back by position.
  void set_password(const char* password) override { passwords_.set_first(password); }
  const char* get_password() const override { return passwords_.first(); }
  void set_encrypted_password(const char* base64) override { passwords_.set_second(base64); }
  void set_new_user_id(const char* id) override { new_user_id_.assign(id); }
  const char* get_new_user_id() const override { return new_user_id_.narrow(); }

 private:
  // A record without roles holds null here, so the test is needed before the call.
  ~CUserRecord() override {
    if (roles_) roles_->release();
  }
  COptionalStringPair passwords_;
  CDualString new_user_id_;
  CDualString user_id_;
  CDualString display_name_;
  CDualString card_id_;
  CDualString index_;
  // Owned by the record from the moment it is stored, and released with it.
  IPmcPtrList<const char>* roles_ = nullptr;
};

// Names a user for delete_user by user ID and index, with none of the other data of a record. Like
// CUserRecord it can be made only on the heap and is ended by release.
class CUserReference final : public IUserReference {
 public:
  void set_user_id(const char* id) override { user_id_.assign(id); }
  void set_index(const char* index) override { index_.assign(index); }
  const char* get_user_id() const override { return user_id_.narrow(); }
  const char* get_index() const override { return index_.narrow(); }
  void release() override { delete this; }

 private:
  ~CUserReference() override = default;
  CDualString user_id_;
  CDualString index_;
};

// The plain form, where a call of get_user is one call whatever its range. Constructor and
// destructor are protected: outside code comes in through create and leaves through release. The
// class is not final, so a subclass may build on it.
class CUserManagement : public IUserManagement, public CManagementBase {
 public:
  static IUserManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  // Casts const away because query_settings is called on a mutable object, which keeps both
  // overloads giving the same answer for an id.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CUserManagement*>(this)->query_settings(id, out);
  }
  // Refuses whatever id is asked for with -4 and leaves the output pointer unwritten.
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  IUserRecord* create_user_for_add(long* result) override;
  IUserReference* create_user_reference(long* result) override;
  // Adding and setting use the same record type, so there is one factory body. A change to
  // create_user_for_add therefore changes records for set_user too.
  IUserRecord* create_user_for_set(long* result) override { return create_user_for_add(result); }
  IPmcPtrList<IUserRecord>* create_user_list_for_add(long* result) override;
  IPmcPtrList<IUserReference>* create_user_reference_list(long* result) override;
  // Shares the list factory for the same reason as create_user_for_set.
  IPmcPtrList<IUserRecord>* create_user_list_for_set(long* result) override {
    return create_user_list_for_add(result);
  }
  long add_user(IPmcPtrList<IUserRecord>* users, IPmcPtrList<IUserRecord>** added, IFault** fault,
                IPmcPtrList<IFaultDetail>** user_faults) override;
  long delete_user(IPmcPtrList<IUserReference>* references, IPmcPtrList<const char>** deleted, IFault** fault,
                   IPmcPtrList<IFaultDetail>** user_faults) override;
  long get_user(IPmcPtrList<const char>* user_ids, IScope* user_id_scope, IScope* index_scope,
                IPmcStringBuffer<char>* context, unsigned long respond, IPmcPtrList<IUserRecord>** users,
                IFault** fault) override;
  long set_user(IPmcPtrList<IUserRecord>* users, IPmcPtrList<IUserRecord>** updated, IFault** fault,
                IPmcPtrList<IFaultDetail>** user_faults) override;

  // A compile-time constant, so it can be used before an instance exists, as the static create
  // needs.
  static constexpr const char kServiceName[] = "User";

 protected:
  CUserManagement() = default;
  ~CUserManagement() override = default;

 private:
  // Takes the record list and the outputs that add_user and set_user have in common, plus two
  // texts that tell the calls apart.
  long store(const char* method, const char* operation, IPmcPtrList<IUserRecord>* users,
             IPmcPtrList<IUserRecord>** answered, IFault** fault, IPmcPtrList<IFaultDetail>** user_faults);
};

// The paging form: get_user over a range in windows of CHUNK users, keyed by
// UserID or by Index, with a progress observer.  Everything else goes to
// the plain form.  A chunk of 0 is accepted: get_user then goes unpaged.
class CUserManagementSplit final : public IUserManagement {
 public:
  static IUserManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Wraps PLAIN (taken over).
  CUserManagementSplit(IUserManagement* plain, unsigned long chunk) : plain_(plain), chunk_(chunk) {}

  // The progress holder is asked first. When it takes the id, its own code r is returned and the
  // plain form does not see the question; otherwise the plain form's answer stands.
  long query_interface(const char* id, void** out) override {
    long r = 0;
    return progress_.answer(id, out, r) ? r : plain_->query_interface(id, out);
  }
  // Goes through the overload above rather than straight to plain_, so that the progress holder is
  // asked for a const object as well.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CUserManagementSplit*>(this)->query_interface(id, out);
  }
  // Unlike query_interface, this does not ask the progress holder.
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  void release() override { delete this; }
  // Records come from the plain form, so they can be passed to either form without conversion.
  IUserRecord* create_user_for_add(long* r) override { return plain_->create_user_for_add(r); }
  IUserReference* create_user_reference(long* r) override { return plain_->create_user_reference(r); }
  IUserRecord* create_user_for_set(long* r) override { return plain_->create_user_for_set(r); }
  IPmcPtrList<IUserRecord>* create_user_list_for_add(long* r) override { return plain_->create_user_list_for_add(r); }
  IPmcPtrList<IUserReference>* create_user_reference_list(long* r) override {
    return plain_->create_user_reference_list(r);
  }
  IPmcPtrList<IUserRecord>* create_user_list_for_set(long* r) override { return plain_->create_user_list_for_set(r); }
  long add_user(IPmcPtrList<IUserRecord>* users, IPmcPtrList<IUserRecord>** added, IFault** fault,
                IPmcPtrList<IFaultDetail>** user_faults) override {
    return plain_->add_user(users, added, fault, user_faults);
  }
  long delete_user(IPmcPtrList<IUserReference>* references, IPmcPtrList<const char>** deleted, IFault** fault,
                   IPmcPtrList<IFaultDetail>** user_faults) override {
    return plain_->delete_user(references, deleted, fault, user_faults);
  }
  // The one operation with a body of its own here; add, delete and set are passed on with their
  // arguments unchanged.
  long get_user(IPmcPtrList<const char>* user_ids, IScope* user_id_scope, IScope* index_scope,
                IPmcStringBuffer<char>* context, unsigned long respond, IPmcPtrList<IUserRecord>** users,
                IFault** fault) override;
  long set_user(IPmcPtrList<IUserRecord>* users, IPmcPtrList<IUserRecord>** updated, IFault** fault,
                IPmcPtrList<IFaultDetail>** user_faults) override {
    return plain_->set_user(users, updated, fault, user_faults);
  }

 private:
  ~CUserManagementSplit() override {
    // Waits for a run in progress before the plain object goes.
    progress_.set_observer(nullptr);
    // Has to come after the observer is cleared, since a run calls into plain_ for its windows. It
    // is released, not deleted, as the interface asks.
    plain_->release();
  }
  // Owned: taken over by the constructor and released by the destructor. The methods use it
  // without a null test, so it must not be null.
  IUserManagement* plain_;
  unsigned long chunk_;
  // Still alive while the destructor body runs, as members are destroyed after it; clearing the
  // observer there relies on that.
  CSplitProgressHolder progress_;
};

}  // namespace NVxmi::detail
