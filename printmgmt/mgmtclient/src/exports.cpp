// The exported functions of the client.
#include "NVxmiCommon.h"

#include "account_id.h"
#include "accounting_relation.h"
#include "addressbook.h"
#include "chainlink.h"
#include "job.h"
#include "mailbox.h"
#include "joblog.h"
#include "jobtemplate.h"
#include "jobtemplate_ex.h"
#include "jobtemplate_owner.h"
#include "key.h"
#include "message_log.h"
#include "ptr_list.h"
#include "request_values.h"
#include "soap_parameter.h"
#include "state_management.h"
#include "status_config.h"
#include "string_buffer.h"
#include "system_data.h"
#include "user.h"
#include "user_information.h"

#include <pmxml.h>

namespace NVxmi::NCommon {

// RESULT is optional here, but without it the null return is the only sign of failure. The object
// creator reports no code of its own, so a null pointer is turned into -3.
ISoapParameter* create_soap_parameter(long* result) {
  ISoapParameter* parameter = detail::create_parameter_object();
  if (result) *result = parameter ? 0 : -3;
  return parameter;
}

namespace {

// Gives a code to creators that return just a pointer: null becomes -3, anything else 0. The
// pointer passes through unchanged, so the call can stand directly in a return statement. Creators
// that take RESULT themselves must not be wrapped, since their own code would be overwritten.
template <class T>
T* made(T* object, long* result) {
  if (result) *result = object ? 0 : -3;
  return object;
}

}  // namespace

// This and the four creators after it hand RESULT straight on, so the code a caller sees, and what
// happens when RESULT is null, is decided by the detail function.
IScope* create_scope(long* result) { return detail::create_scope_object(result); }
IValue* create_value(long* result) { return detail::create_value_object(result); }
IStringValue* create_string_value(long* result) { return detail::create_string_value_object(result); }
IFilter* create_filter(long* result) { return detail::create_filter_object(result); }
ISortKey* create_sortkey(long* result) { return detail::create_sortkey_object(result); }

// Makes the list only; the filters in it come from create_filter(). The element type is named
// explicitly because no argument lets the compiler deduce it.
IPmcPtrList<IFilter>* create_filters(long* result) {
  return made(detail::create_release_list<IFilter>(), result);
}
IPmcPtrList<ISortKey>* create_sortkeys(long* result) {
  return made(detail::create_release_list<ISortKey>(), result);
}
// The list type that get_chainlink() takes for its identifiers and set_chainlink() hands back.
IPmcPtrList<const char>* create_const_char_list(long* result) {
  return made(detail::create_text_list<char>(), result);
}
// Differs from the char list in its element type alone; the two are unrelated types, so one cannot
// be passed where the other is expected.
IPmcPtrList<const wchar_t>* create_const_wchar_list(long* result) {
  return made(detail::create_text_list<wchar_t>(), result);
}
// A context is an ordinary char string buffer, made by the same function that supplies the scratch
// buffer for decoding encrypted values.
IPmcStringBuffer<char>* create_context(long* result) { return made(detail::create_string_buffer(), result); }

// Goes to a getter where its neighbours call a creator, so do not rely on receiving a separate
// object per call. The result is not tested here.
ILogSetting* create_log_interface(long* result) { return detail::get_log_setting(result); }

// The pattern for the management creators below: parameter and result go unchanged to the class's
// static create(), and its pointer is returned as the interface. Nothing is checked at this level,
// so a new rule for the parameter belongs in create().
IStateManagement* create_state_management(const ISoapParameter* parameter, long* result) {
  return detail::CStateManagement::create(parameter, result);
}

IJobTemplateManagement* create_jobtemplate_management(const ISoapParameter* parameter, long* result) {
  return detail::CJobTemplateManagement::create(parameter, result);
}

// The split creators go to a class of their own and pass one more value, the chunk. It is
// forwarded without a range check, so even 0 reaches create().
IJobTemplateManagement* create_jobtemplate_management_split(const ISoapParameter* parameter, long* result,
                                                            unsigned long chunk) {
  return detail::CJobTemplateManagementSplit::create(parameter, result, chunk);
}

IJobTemplateOwnerManagement* create_jobtemplate_owner_management(const ISoapParameter* parameter, long* result) {
  return detail::CJobTemplateOwnerManagement::create(parameter, result);
}

IJobTemplateOwnerManagement* create_jobtemplate_owner_management_split(const ISoapParameter* parameter, long* result,
                                                                       unsigned long chunk) {
  return detail::CJobTemplateOwnerManagementSplit::create(parameter, result, chunk);
}

IJobManagement* create_job_management(const ISoapParameter* parameter, long* result) {
  return detail::CJobManagement::create(parameter, result);
}

IJobManagement* create_job_management_split(const ISoapParameter* parameter, long* result, unsigned long chunk) {
  return detail::CJobManagementSplit::create(parameter, result, chunk);
}

IJobLogManagement* create_joblog_management(const ISoapParameter* parameter, long* result) {
  return detail::CJobLogManagement::create(parameter, result);
}

// Returns a separate interface from create_jobtemplate_management(), so callers of the two are not
// interchangeable without a change of type.
IJobTemplateManagementEx* create_jobtemplate_management_ex(const ISoapParameter* parameter, long* result) {
  return detail::CJobTemplateManagementEx::create(parameter, result);
}

IStatusConfigManagement* create_status_config_management(const ISoapParameter* parameter, long* result) {
  return detail::CStatusConfigManagement::create(parameter, result);
}

ISystemDataManagement* create_system_data_management(const ISoapParameter* parameter, long* result) {
  return detail::CSystemDataManagement::create(parameter, result);
}

// The object returned is deleted by its release(), and the values, links and types a caller needs
// for its requests are made through it.
IChainLinkManagement* create_chainlink_management(const ISoapParameter* parameter, long* result) {
  return detail::CChainLinkManagement::create(parameter, result);
}

IAccountIDManagement* create_account_id_management(const ISoapParameter* parameter, long* result) {
  return detail::CAccountIDManagement::create(parameter, result);
}

IAccountIDManagement* create_account_id_management_split(const ISoapParameter* parameter, long* result,
                                                         unsigned long chunk) {
  return detail::CAccountIDManagementSplit::create(parameter, result, chunk);
}

IAccountingRelationManagement* create_accounting_relation_management(const ISoapParameter* parameter, long* result) {
  return detail::CAccountingRelationManagement::create(parameter, result);
}

// Takes the chunk last, after the optional result, like the other split creators; a call that
// passes the two in the wrong order does not compile, except where a literal 0 stands for the
// result.
IAccountingRelationManagement* create_accounting_relation_management_split(const ISoapParameter* parameter,
                                                                           long* result, unsigned long chunk) {
  return detail::CAccountingRelationManagementSplit::create(parameter, result, chunk);
}

IAddressBookManagement* create_addressbook_management(const ISoapParameter* parameter, long* result) {
  return detail::CAddressBookManagement::create(parameter, result);
}

IAddressBookManagement* create_addressbook_management_split(const ISoapParameter* parameter, long* result,
                                                            unsigned long chunk) {
  return detail::CAddressBookManagementSplit::create(parameter, result, chunk);
}

IMailBoxManagement* create_mailbox_management(const ISoapParameter* parameter, long* result) {
  return detail::CMailBoxManagement::create(parameter, result);
}

IMailBoxManagement* create_mailbox_management_split(const ISoapParameter* parameter, long* result,
                                                    unsigned long chunk) {
  return detail::CMailBoxManagementSplit::create(parameter, result, chunk);
}

// Backed by CUserInformationManagement, which is not the class behind create_user_management();
// the similar names lead to different interfaces.
IUserInformationManagement* create_user_information_management(const ISoapParameter* parameter, long* result) {
  return detail::CUserInformationManagement::create(parameter, result);
}

IUserInformationManagement* create_user_information_management_split(const ISoapParameter* parameter, long* result,
                                                                     unsigned long chunk) {
  return detail::CUserInformationManagementSplit::create(parameter, result, chunk);
}

IUserManagement* create_user_management(const ISoapParameter* parameter, long* result) {
  return detail::CUserManagement::create(parameter, result);
}

IUserManagement* create_user_management_split(const ISoapParameter* parameter, long* result, unsigned long chunk) {
  return detail::CUserManagementSplit::create(parameter, result, chunk);
}

IKeyManagement* create_key_management(const ISoapParameter* parameter, long* result) {
  return detail::CKeyManagement::create(parameter, result);
}

IKeyManagement* create_key_management_split(const ISoapParameter* parameter, long* result, unsigned long chunk) {
  return detail::CKeyManagementSplit::create(parameter, result, chunk);
}

// Has an interface of its own, not IKeyManagement, yet takes the same parameter object as the
// other key creators.
IKeyManagementLocal* create_key_management_local(const ISoapParameter* parameter, long* result) {
  return detail::CKeyManagementLocal::create(parameter, result);
}

// Finds out by trying: it creates a DOM document and drops it again on return. Fault parsing and
// the check of encrypted values create their documents with the same call, so false here means
// they cannot work either.
bool is_korrin_available() {
  try {
    fd::xml::Document document = NXMLUtility::create_dom_document();
    return !document.isNull();
  } catch (...) {
    // An exception counts as "not available", so callers get a plain answer and no exception
    // crosses the exported function.
    return false;
  }
}

}  // namespace NVxmi::NCommon
