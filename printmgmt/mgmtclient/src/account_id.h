// Account IDs: the interface in its plain and paging forms.
#pragma once

#include "NVxmiAccountID.h"
#include "management_base.h"

#include <string>

namespace NVxmi::detail {

// The account namespace ("acct").
const std::string& account_namespace();

// One object serves one device connection's account calls; create is the way to get one, and
// release ends it.
class CAccountIDManagement : public IAccountIDManagement, public CManagementBase {
 public:
  static IAccountIDManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  // query_settings is not const, so the constness is cast away; both overloads give the same
  // answer for the same id.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CAccountIDManagement*>(this)->query_settings(id, out);
  }
  // Refuses with -4 whatever the id, and leaves the output untouched.
  long query_interface_ex(const char*, void**) override { return -4; }
  // The object must come from new and must not be touched after this call.
  void release() override { delete this; }
  long get_accountid(IScope* scope, IPmcStringBuffer<char>* context, IPmcPtrList<const char>** account_ids,
                     IFault** fault) override;
  long set_accountid(IPmcPtrList<const char>* account_ids, IPmcPtrList<const char>** answered, IFault** fault,
                     IPmcPtrList<IFaultDetail>** fault_details) override;
  long delete_accountid(IPmcPtrList<const char>* account_ids, IPmcPtrList<const char>** answered, IFault** fault,
                        IPmcPtrList<IFaultDetail>** fault_details) override;

  // Handed to create_management by create as the name of the service.
  static constexpr const char kServiceName[] = "Account";

 protected:
  // Constructor and destructor are protected, so outside code can neither place an object on the
  // stack nor delete one directly.
  CAccountIDManagement() = default;
  ~CAccountIDManagement() override = default;

 private:
  // Returns -2 for a missing list or output, -3 when the given list cannot be read, otherwise the
  // code of the call.
  long change(const char* method, const char* operation, IPmcPtrList<const char>* account_ids,
              IPmcPtrList<const char>** answered, IFault** fault, IPmcPtrList<IFaultDetail>** fault_details);
};

// The paging form: get_accountid in windows of CHUNK IDs.
class CAccountIDManagementSplit final : public IAccountIDManagement {
 public:
  // CHUNK serves twice: for the paging set-up and, captured in the wrapping lambda, as the new
  // object's window size.
  static IAccountIDManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Wraps PLAIN (taken over).
  CAccountIDManagementSplit(IAccountIDManagement* plain, unsigned long chunk) : plain_(plain), chunk_(chunk) {}

  // Queries go to the wrapped object, so a caller gets the same settings with or without paging.
  long query_interface(const char* id, void** out) override { return plain_->query_interface(id, out); }
  long query_interface(const char* id, void** out) const override { return plain_->query_interface(id, out); }
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  // Deleting this object also releases the plain one, through the destructor.
  void release() override { delete this; }
  long get_accountid(IScope* scope, IPmcStringBuffer<char>* context, IPmcPtrList<const char>** account_ids,
                     IFault** fault) override;
  // Changes are not split: the whole list goes out in one request.
  long set_accountid(IPmcPtrList<const char>* account_ids, IPmcPtrList<const char>** answered, IFault** fault,
                     IPmcPtrList<IFaultDetail>** fault_details) override {
    return plain_->set_accountid(account_ids, answered, fault, fault_details);
  }
  long delete_accountid(IPmcPtrList<const char>* account_ids, IPmcPtrList<const char>** answered, IFault** fault,
                        IPmcPtrList<IFaultDetail>** fault_details) override {
    return plain_->delete_accountid(account_ids, answered, fault, fault_details);
  }

 private:
  // Ends the ownership taken in the constructor; nobody else may release the plain object. The
  // destructor is private, which leaves release as the way here.
  ~CAccountIDManagementSplit() override { plain_->release(); }
  IAccountIDManagement* plain_;
  // The window size, used both to decide whether a read needs splitting and to split it.
  unsigned long chunk_;
};

}  // namespace NVxmi::detail
