// Keys: the key interface in its plain and paging forms, and the local key
// interface that has the device generate a key.
#pragma once

#include "NVxmiKey.h"
#include "key_records.h"
#include "management_base.h"

#include <string>

namespace NVxmi::detail {

// The key namespace ("key"), and the local key namespace ("lkey").
const std::string& key_namespace();
const std::string& local_key_namespace();

// The whole content of the file PATH, read as bytes, into *BYTES: 0, -2
// when it cannot be opened, -3 out of memory, -10 for a read error.
long read_key_file(const char* path, std::string* bytes);

// Both constructor and destructor are protected, so client code cannot put one on the stack or
// delete it directly. Objects start in create() and end in release().
class CKeyManagement : public IKeyManagement, public CManagementBase {
 public:
  static IKeyManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    // query_settings is called here on a non-const object, so const is cast away to share one
    // lookup between both overloads. This is sound as long as the object itself was not defined
    // const.
    return const_cast<CKeyManagement*>(this)->query_settings(id, out);
  }
  // Answers -4 for every id and leaves the out pointer unwritten, so a caller must not read it
  // after this call.
  long query_interface_ex(const char*, void**) override { return -4; }
  // There is no reference count: the first release() destroys the object, which must therefore
  // have come from new, and no pointer to it may be used afterwards.
  void release() override { delete this; }
  IPmcPtrList<IAddKeyRequest>* create_add_key_request_list(long* r) override {
    // The detail:: prefix is needed. Inside the class the bare name finds this member first, and
    // the call would recurse without end. The same holds for the creators below.
    return detail::create_add_key_request_list(r);
  }
  IAddKeyRequest* create_add_key_request(long* r) override { return detail::create_add_key_request(r); }
  IValidity* create_validity(long* r) override { return detail::create_validity(r); }
  IKeyInfo* create_key_info(long* r) override { return detail::create_key_info(r); }
  IPmcPtrList<IKeyAssign>* create_key_assign_list(long* r) override { return detail::create_key_assign_list(r); }
  IKeyAssign* create_key_assign(long* r) override { return detail::create_key_assign(r); }
  long add_key(const IPmcPtrList<IAddKeyRequest>* requests, IPmcPtrList<IAddedKey>** added, IFault** fault,
               IPmcPtrList<IFaultDetail>** key_faults) override;
  long delete_key(const IPmcPtrList<const wchar_t>* identifiers, IPmcPtrList<const wchar_t>** deleted,
                  IFault** fault, IPmcPtrList<IFaultDetail>** key_faults) override;
  long get_key(long key_type, IScope* scope, const wchar_t* identifier, IPmcStringBuffer<char>* context,
               unsigned long respond, IPmcPtrList<IKeyInfo>** keys, IFault** fault,
               const IPmcPtrList<IFilter>* filters) override;
  long assign_key(const IPmcPtrList<IKeyAssign>* assigns, IPmcPtrList<IKeyAssign>** assigned, IFault** fault,
                  IPmcPtrList<IFaultDetail>** key_faults) override;

  // A static constexpr member is implicitly inline, so it needs no separate definition in a source
  // file.
  static constexpr const char kServiceName[] = "KeyManagement";

 protected:
  CKeyManagement() = default;
  ~CKeyManagement() override = default;
};

// The paging form: get_key over a range in windows of CHUNK keys, keyed by
// Identifier, without a progress observer.  Everything else goes to the
// plain form.
class CKeyManagementSplit final : public IKeyManagement {
 public:
  static IKeyManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Wraps PLAIN (taken over).
  CKeyManagementSplit(IKeyManagement* plain, unsigned long chunk) : plain_(plain), chunk_(chunk) {}

  long query_interface(const char* id, void** out) override { return plain_->query_interface(id, out); }
  long query_interface(const char* id, void** out) const override {
    // plain_ points to a non-const object even inside a const method, so a direct call would pick
    // the non-const overload. The cast selects the const one.
    return static_cast<const IKeyManagement*>(plain_)->query_interface(id, out);
  }
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  // One release() is enough for the pair: deleting the wrapper runs its destructor, which releases
  // the plain object too.
  void release() override { delete this; }
  IPmcPtrList<IAddKeyRequest>* create_add_key_request_list(long* r) override {
    return plain_->create_add_key_request_list(r);
  }
  // Records and lists come from the plain object's creators, so add_key and assign_key hand it the
  // kinds it makes itself.
  IAddKeyRequest* create_add_key_request(long* r) override { return plain_->create_add_key_request(r); }
  IValidity* create_validity(long* r) override { return plain_->create_validity(r); }
  IKeyInfo* create_key_info(long* r) override { return plain_->create_key_info(r); }
  IPmcPtrList<IKeyAssign>* create_key_assign_list(long* r) override { return plain_->create_key_assign_list(r); }
  IKeyAssign* create_key_assign(long* r) override { return plain_->create_key_assign(r); }
  long add_key(const IPmcPtrList<IAddKeyRequest>* requests, IPmcPtrList<IAddedKey>** added, IFault** fault,
               IPmcPtrList<IFaultDetail>** key_faults) override {
    return plain_->add_key(requests, added, fault, key_faults);
  }
  long delete_key(const IPmcPtrList<const wchar_t>* identifiers, IPmcPtrList<const wchar_t>** deleted,
                  IFault** fault, IPmcPtrList<IFaultDetail>** key_faults) override {
    return plain_->delete_key(identifiers, deleted, fault, key_faults);
  }
  // Of the four key requests, this is the one not passed straight through to plain_.
  long get_key(long key_type, IScope* scope, const wchar_t* identifier, IPmcStringBuffer<char>* context,
               unsigned long respond, IPmcPtrList<IKeyInfo>** keys, IFault** fault,
               const IPmcPtrList<IFilter>* filters) override;
  long assign_key(const IPmcPtrList<IKeyAssign>* assigns, IPmcPtrList<IKeyAssign>** assigned, IFault** fault,
                  IPmcPtrList<IFaultDetail>** key_faults) override {
    return plain_->assign_key(assigns, assigned, fault, key_faults);
  }

 private:
  // Releases plain_ without a null check, as the forwarding methods also use it unchecked, so the
  // constructor must be given a real object. Whoever passed that object in must not release it
  // again.
  ~CKeyManagementSplit() override { plain_->release(); }
  IKeyManagement* plain_;
  unsigned long chunk_;
};

// Follows the same lifetime rules as CKeyManagement: protected constructor and destructor, and a
// release() that deletes at once.
class CKeyManagementLocal : public IKeyManagementLocal, public CManagementBase {
 public:
  static IKeyManagementLocal* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CKeyManagementLocal*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  // Generated keys are reported as IAddedKey records, the same type add_key uses for its results.
  // The length is an unsigned short, so 4096 fits but nothing above 65535 does.
  long generate_key(unsigned short key_length, IPmcPtrList<IAddedKey>** generated, IFault** fault) override;

  static constexpr const char kServiceName[] = "KeyManagementLocal";

 protected:
  CKeyManagementLocal() = default;
  ~CKeyManagementLocal() override = default;
};

}  // namespace NVxmi::detail
