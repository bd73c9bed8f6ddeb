// The management-service factory of a device.
//
// A device of a model the management-service add-on (pmvxmiaddon.xao, beside
// the device plug-ins) knows hands it out through
//   device->create_interface(NKORRINiAddOn::kManagementId, &out)
// as an IKORRINiManagement*.  Its creators make the device's SOAP
// management interfaces already pointed at the device's address, each with
// the page size and the minimum request time-out that suit it:
//
//   interface                 pages of   time-out at least
//   users                     100        -
//   user information          20         60000 ms
//   account IDs               100        -
//   address book              50         -           (service level below 3)
//                             10         300000 ms   (service level 3 or more)
//   job templates             30         120000 ms
//   job-template owners       100        -
//   mailboxes                 50         -
//   keys                      20         300000 ms
//   accounting relations      100        -
//   status configuration, jobs, state, local keys, job log: not paged.
//
// Every creator takes a template parameter (may be null: an empty one is
// used) and a result pointer (may be null).  The template is copied and
// keeps its credentials, port, SSL and security settings; only the host is
// replaced by the device's address (by "localhost" on port 8080 while the
// local-endpoint switch is set) and a time-out below the minimum is raised
// to it.  A failure answers null with the parameter's or the client's code.
// What a creator hands out belongs to the caller (its release()); the
// factory itself ends with destroy(), and every interface it made stays
// usable after that.
//
// The virtual operations are declared in the order callers rely on; do not
// reorder them.
#pragma once

#include "NVxmiCommon.h"

namespace NKORRINiAddOn {
// The factory (IKORRINiManagement), the only identifier the add-on serves
// through the device.
inline constexpr char kManagementId[] = "2cd32096-0961-427a-b974-322fd17a78e1";
// The local-endpoint switch of a factory (IKORRINiLocalEndpoint), through
// the factory's query_interface.
inline constexpr char kLocalEndpointId[] = "76d5447b-0f4d-4c22-ae83-847ed0f990ca";
}  // namespace NKORRINiAddOn

class IKORRINiManagement {
 public:
  // 1, 2: the root identifier and kManagementId give the factory,
  // kLocalEndpointId its switch; -2 for null arguments; anything else -4
  // with OUT untouched.
  virtual long query_interface(const char* iid, const void** out) const = 0;
  virtual long query_interface(const char* iid, void** out) = 0;
  // 3: always -4 (OUT untouched).
  virtual long create_interface(const char* iid, void** out) const = 0;
  // 4
  virtual void destroy() = 0;
  // 5: an empty parameter.
  virtual NVxmi::ISoapParameter* create_soap_parameter(long* result) const = 0;
  // 6 - 19: the management interfaces of the device.
  virtual NVxmi::IStatusConfigManagement* create_status_config_management(const NVxmi::ISoapParameter* parameter,
                                                                          long* result) const = 0;
  virtual NVxmi::IJobManagement* create_job_management(const NVxmi::ISoapParameter* parameter,
                                                       long* result) const = 0;
  virtual NVxmi::IStateManagement* create_state_management(const NVxmi::ISoapParameter* parameter,
                                                           long* result) const = 0;
  virtual NVxmi::IUserManagement* create_user_management(const NVxmi::ISoapParameter* parameter,
                                                         long* result) const = 0;
  virtual NVxmi::IUserInformationManagement* create_user_information_management(
      const NVxmi::ISoapParameter* parameter, long* result) const = 0;
  virtual NVxmi::IAccountIDManagement* create_account_id_management(const NVxmi::ISoapParameter* parameter,
                                                                    long* result) const = 0;
  virtual NVxmi::IAddressBookManagement* create_addressbook_management(const NVxmi::ISoapParameter* parameter,
                                                                       long* result) const = 0;
  virtual NVxmi::IJobTemplateManagement* create_jobtemplate_management(const NVxmi::ISoapParameter* parameter,
                                                                       long* result) const = 0;
  virtual NVxmi::IJobTemplateOwnerManagement* create_jobtemplate_owner_management(
      const NVxmi::ISoapParameter* parameter, long* result) const = 0;
  virtual NVxmi::IMailBoxManagement* create_mailbox_management(const NVxmi::ISoapParameter* parameter,
                                                               long* result) const = 0;
  virtual NVxmi::IKeyManagement* create_key_management(const NVxmi::ISoapParameter* parameter,
                                                       long* result) const = 0;
  virtual NVxmi::IKeyManagementLocal* create_key_management_local(const NVxmi::ISoapParameter* parameter,
                                                                  long* result) const = 0;
  virtual NVxmi::IJobLogManagement* create_joblog_management(const NVxmi::ISoapParameter* parameter,
                                                             long* result) const = 0;
  virtual NVxmi::IAccountingRelationManagement* create_accounting_relation_management(
      const NVxmi::ISoapParameter* parameter, long* result) const = 0;
  // 20 - 25: the client's own values, lists and checks, unchanged.
  virtual NVxmi::IScope* create_scope(long* result) const = 0;
  virtual NVxmi::IValue* create_value(long* result) const = 0;
  virtual IPmcPtrList<const char>* create_const_char_list(long* result) const = 0;
  virtual IPmcStringBuffer<char>* create_context(long* result) const = 0;
  virtual NVxmi::ILogSetting* create_log_interface(long* result) const = 0;
  virtual bool is_korrin_available() const = 0;
  // 26: the device's service level (0 when its model has none).
  virtual unsigned long get_service_level() const = 0;
  // 27 - 32
  virtual NVxmi::IStringValue* create_string_value(long* result) const = 0;
  virtual NVxmi::IFilter* create_filter(long* result) const = 0;
  virtual IPmcPtrList<NVxmi::IFilter>* create_filters(long* result) const = 0;
  virtual NVxmi::ISortKey* create_sortkey(long* result) const = 0;
  virtual IPmcPtrList<NVxmi::ISortKey>* create_sortkeys(long* result) const = 0;
  virtual IPmcPtrList<const wchar_t>* create_const_wchar_list(long* result) const = 0;

 protected:
  // 33
  virtual ~IKORRINiManagement() = default;
};

// Points every parameter the factory prepares afterwards at "localhost" on
// port 8080 (a management service running on this machine) instead of the
// device.  Switched under the factory's lock, at any time.
class IKORRINiLocalEndpoint {
 public:
  virtual void set_local_endpoint() = 0;
  virtual void clear_local_endpoint() = 0;
  virtual bool is_local_endpoint() const = 0;

 protected:
  virtual ~IKORRINiLocalEndpoint() = default;
};
