// User information: the interface in its plain and paging forms.
#pragma once

#include "NVxmiUserInformation.h"
#include "management_base.h"
#include "split.h"

#include <string>

namespace NVxmi::detail {

// The user-information namespace ("usi").
const std::string& user_information_namespace();

// The plain form: one get or set is one request. Settings and the lock come from CManagementBase,
// and the two operations hold that lock throughout. Outside code obtains an instance from create
// and ends it with release, as constructor and destructor are protected.
class CUserInformationManagement : public IUserInformationManagement, public CManagementBase {
 public:
  static IUserInformationManagement* create(const ISoapParameter* parameter, long* result);

  // Answers for the management settings only through the base class; the object offers no progress
  // interface in this form.
  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  // The cast is needed because the const overload must give the same mutable interface as the
  // other one.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CUserInformationManagement*>(this)->query_settings(id, out);
  }
  // Refuses all ids with -4 and does not touch the output pointer.
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  // The factories below pass no pointer to this manager into what they make and do not take its
  // lock, so their objects do not depend on it.
  ICounterItem* create_counter_item(long* result) override;
  // Delivered with an empty list of limits, so get_limits can be used at once.
  IAuthorizedRight* create_authorized_right_internal(long* result) override;
  // Made by its default constructor alone; a caller that wants to state colour modes supplies an
  // authority from create_authority.
  IAuthorizedRightExternal* create_authorized_right_external(long* result) override;
  IAccountRecord* create_account_record(long* result) override;
  IUserInformation* create_user_information(long* result) override;
  // Makes the entries for the sheets of a print record; create_counter_item makes those for its
  // impressions and for the limits of a right.
  ISheetsItem* create_counter_item_second(long* result) override;
  ICountsItem* create_counts(long* result) override;
  IImpressions* create_impressions(long* result) override;
  IReceiveRecord* create_receive_record(long* result) override;
  ISendRecord* create_send_record(long* result) override;
  // Serves for copies as well as prints: an account record holds one of each, both of this type.
  IPrintRecord* create_print_record(long* result) override;
  IScanRecord* create_scan_record(long* result) override;
  IFaxRecord* create_fax_record(long* result) override;
  IPmcPtrList<ICountsItem>* create_counts_list(long* result) override;
  IAuthority* create_authority(long* result) override;
  IPmcPtrList<ICounterItem>* create_counter_item_list(long* result) override;
  IPmcPtrList<IAuthorizedRight>* create_authorized_right_internal_list(long* result) override;
  IPmcPtrList<IAuthorizedRightExternal>* create_authorized_right_external_list(long* result) override;
  IPmcPtrList<IUserInformation>* create_user_information_list(long* result) override;
  IPmcPtrList<ISheetsItem>* create_counter_item_second_list(long* result) override;
  IPmcPtrList<IImpressions>* create_impressions_list(long* result) override;
  IPmcPtrList<IReceiveRecord>* create_receive_record_list(long* result) override;
  IPmcPtrList<ISendRecord>* create_send_record_list(long* result) override;
  IClientIdentifier* create_client_identifier(long* result) override;
  // Returns -2 when result or fault is null or when user_ids and scope are both given, and -3 when
  // a list cannot be walked. client may be null and then no identifying header is written. respond
  // is a set of bits that names the parts wanted.
  long get_user_information(IPmcPtrList<const char>* user_ids, IScope* scope, IPmcPtrList<const char>* special_user_ids,
                            IPmcStringBuffer<char>* context, long respond, IPmcPtrList<IUserInformation>** result,
                            IFault** fault, IClientIdentifier* client) override;
  // Needs users, result and fault, else -2. result is written only on success. A user with an
  // encrypted password is refused with -7 while the encryption setting is off.
  long set_user_information(IPmcPtrList<IUserInformation>* users, IPmcPtrList<IUserInformation>** result,
                            IFault** fault, IPmcPtrList<IFaultDetail>** item_faults) override;

  // Passed to create_management by create.
  static constexpr const char kServiceName[] = "UserInformation";

 protected:
  // Protected, so that an instance cannot be had without the setup that create_management
  // performs.
  CUserInformationManagement() = default;
  ~CUserInformationManagement() override = default;
};

// The paging form: get_user_information over a range in windows of CHUNK
// users, with a progress observer.  Everything else goes to the plain form.
class CUserInformationManagementSplit final : public IUserInformationManagement {
 public:
  // The result is typed as the interface, so a caller handles the plain and the paging form alike.
  static IUserInformationManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Wraps PLAIN (taken over).
  CUserInformationManagementSplit(IUserInformationManagement* plain, unsigned long chunk)
      : plain_(plain), chunk_(chunk) {}

  // The progress holder comes first, and when it takes the id, its code in r is final. Other ids
  // go to the plain form, which is how its settings remain reachable through the wrapper.
  long query_interface(const char* id, void** out) override {
    long r = 0;
    return progress_.answer(id, out, r) ? r : plain_->query_interface(id, out);
  }
  // Calls the overload above, not plain_, so the progress interface is found on a const object
  // too.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CUserInformationManagementSplit*>(this)->query_interface(id, out);
  }
  // Passed straight on without asking the progress holder.
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  // Ends the wrapper, whose destructor then releases the plain form. A caller must not release the
  // plain form itself.
  void release() override { delete this; }
// Defines one overriding factory that calls the method of the same name on plain_. The type is a
// macro argument, so it must not contain a comma outside parentheses, or the preprocessor would
// split it in two.
#define FORWARD_FACTORY(type, name) \
  type name(long* result) override { return plain_->name(result); }
  // One line per factory of the interface. Leaving one out makes the class abstract, and the new
  // expression in create no longer compiles.
  FORWARD_FACTORY(ICounterItem*, create_counter_item)
  FORWARD_FACTORY(IAuthorizedRight*, create_authorized_right_internal)
  FORWARD_FACTORY(IAuthorizedRightExternal*, create_authorized_right_external)
  FORWARD_FACTORY(IAccountRecord*, create_account_record)
  FORWARD_FACTORY(IUserInformation*, create_user_information)
  FORWARD_FACTORY(ISheetsItem*, create_counter_item_second)
  FORWARD_FACTORY(ICountsItem*, create_counts)
  FORWARD_FACTORY(IImpressions*, create_impressions)
  FORWARD_FACTORY(IReceiveRecord*, create_receive_record)
  FORWARD_FACTORY(ISendRecord*, create_send_record)
  FORWARD_FACTORY(IPrintRecord*, create_print_record)
  FORWARD_FACTORY(IScanRecord*, create_scan_record)
  FORWARD_FACTORY(IFaxRecord*, create_fax_record)
  FORWARD_FACTORY(IPmcPtrList<ICountsItem>*, create_counts_list)
  FORWARD_FACTORY(IAuthority*, create_authority)
  FORWARD_FACTORY(IPmcPtrList<ICounterItem>*, create_counter_item_list)
  FORWARD_FACTORY(IPmcPtrList<IAuthorizedRight>*, create_authorized_right_internal_list)
  FORWARD_FACTORY(IPmcPtrList<IAuthorizedRightExternal>*, create_authorized_right_external_list)
  FORWARD_FACTORY(IPmcPtrList<IUserInformation>*, create_user_information_list)
  FORWARD_FACTORY(IPmcPtrList<ISheetsItem>*, create_counter_item_second_list)
  FORWARD_FACTORY(IPmcPtrList<IImpressions>*, create_impressions_list)
  FORWARD_FACTORY(IPmcPtrList<IReceiveRecord>*, create_receive_record_list)
  FORWARD_FACTORY(IPmcPtrList<ISendRecord>*, create_send_record_list)
  FORWARD_FACTORY(IClientIdentifier*, create_client_identifier)
#undef FORWARD_FACTORY
  long get_user_information(IPmcPtrList<const char>* user_ids, IScope* scope, IPmcPtrList<const char>* special_user_ids,
                            IPmcStringBuffer<char>* context, long respond, IPmcPtrList<IUserInformation>** result,
                            IFault** fault, IClientIdentifier* client) override;
  // Not paged: the list goes down whole, whatever the chunk is.
  long set_user_information(IPmcPtrList<IUserInformation>* users, IPmcPtrList<IUserInformation>** result,
                            IFault** fault, IPmcPtrList<IFaultDetail>** item_faults) override {
    return plain_->set_user_information(users, result, fault, item_faults);
  }

 private:
  ~CUserInformationManagementSplit() override {
    // Waits for a run in progress before the plain object goes.
    progress_.set_observer(nullptr);
    // Comes after the observer is cleared because the windows of a run are fetched through plain_.
    plain_->release();
  }
  // Owned by the wrapper and used without a null test, so the constructor must be given a real
  // object.
  IUserInformationManagement* plain_;
  // The largest number of users to ask for in one window. It is given to needs_split and run_split
  // and is not changed after construction.
  unsigned long chunk_;
  // Shared between query_interface, through which an observer gets at it, and the paged get, which
  // passes its address to run_split.
  CSplitProgressHolder progress_;
};

}  // namespace NVxmi::detail
