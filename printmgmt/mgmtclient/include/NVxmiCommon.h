// The exported functions of the management-service client (qvvxmi).
//
// Factory contract: RESULT (may be null) receives 0, or the failure code with
// a null answer; a null parameter gives -2, lack of memory -3.  What a
// factory hands out belongs to the caller, who ends it with its release().
//
// Result codes of every client operation:
//    0 success                     -601 SOAP fault (a fault object is handed out)
//   -1 no usable answer            -602 HTTP redirection     -603 HTTP client error
//   -2 bad argument                -604 HTTP 401 (when the parameter asks for it)
//   -3 out of memory               -605 .. -618 HTTP 403 .. 505 (see map_soap_error)
//   -4 interface not available     -619 transport option refused
//   -7 no connector                -620 redirect between HTTP and HTTPS
//  -10 address resolution          -622 authentication or other transport failure
// -600 request not made or answer unusable            -624 request pending
// -626 invalid URL  -628 device cannot be reached      -637 time-out
// -639 certificate date  -640 certificate authority   -641 secure channel
// -650 certificate name  -670 cancelled  -671 no data  -9999 internal failure
#pragma once

#include <qvvxmi_export.h>

#include "NVxmiAccountID.h"
#include "NVxmiAccountingRelation.h"
#include "NVxmiAddressBook.h"
#include "NVxmiChainLink.h"
#include "NVxmiFault.h"
#include "NVxmiJob.h"
#include "NVxmiJobLog.h"
#include "NVxmiJobTemplate.h"
#include "NVxmiJobTemplateEx.h"
#include "NVxmiJobTemplateOwner.h"
#include "NVxmiKey.h"
#include "NVxmiLog.h"
#include "NVxmiMailBox.h"
#include "NVxmiParameter.h"
#include "NVxmiState.h"
#include "NVxmiStatusConfig.h"
#include "NVxmiSystemData.h"
#include "NVxmiUser.h"
#include "NVxmiUserInformation.h"
#include "NVxmiValues.h"

#include <IPmcPtrList.h>
#include <IPmcStringBuffer.h>

// The 40 exports, by group (a line is ticked once its export is here):
//
//  values, lists, settings (RESULT only):
//   [x] create_soap_parameter  [x] create_scope     [x] create_value
//   [x] create_string_value    [x] create_filter    [x] create_filters
//   [x] create_sortkey         [x] create_sortkeys  [x] create_const_char_list
//   [x] create_const_wchar_list                     [x] create_context
//   [x] create_log_interface (the one process-wide object; never released)
//  management objects (PARAMETER, RESULT):
//   [x] create_state_management
//   [x] create_joblog_management
//   [x] create_jobtemplate_management
//   [x] create_jobtemplate_management_ex
//   [x] create_jobtemplate_owner_management
//   [x] create_job_management
//   [x] create_chainlink_management
//   [x] create_status_config_management
//   [x] create_system_data_management
//   [x] create_account_id_management         [x] create_accounting_relation_management
//   [x] create_addressbook_management        [x] create_key_management
//   [x] create_key_management_local          [x] create_mailbox_management
//   [x] create_user_information_management   [x] create_user_management
//  paging objects (PARAMETER, RESULT, CHUNK): RESULT is written only on
//  failure (-2 for a null parameter or a chunk of 0, -3 for anything else):
//   [x] create_jobtemplate_management_split
//   [x] create_jobtemplate_owner_management_split
//   [x] create_job_management_split
//   [x] create_account_id_management_split   [x] create_accounting_relation_management_split
//   [x] create_addressbook_management_split  [x] create_key_management_split
//   [x] create_mailbox_management_split      [x] create_user_information_management_split
//   [x] create_user_management_split
//  and is_korrin_available() [x].

namespace NVxmi::NCommon {

// An empty connection parameter.
QVVXMI_EXPORT ISoapParameter* create_soap_parameter(long* result);

// Request values and lists, empty; null with -3 when out of memory.
QVVXMI_EXPORT IScope* create_scope(long* result);
QVVXMI_EXPORT IValue* create_value(long* result);
QVVXMI_EXPORT IStringValue* create_string_value(long* result);
QVVXMI_EXPORT IFilter* create_filter(long* result);
// Lists that release the filters and sort keys pushed into them.
QVVXMI_EXPORT IPmcPtrList<IFilter>* create_filters(long* result);
QVVXMI_EXPORT ISortKey* create_sortkey(long* result);
QVVXMI_EXPORT IPmcPtrList<ISortKey>* create_sortkeys(long* result);
// Lists that keep copies of the texts pushed into them.
QVVXMI_EXPORT IPmcPtrList<const char>* create_const_char_list(long* result);
QVVXMI_EXPORT IPmcPtrList<const wchar_t>* create_const_wchar_list(long* result);
// An empty text buffer, the Context of list requests.
QVVXMI_EXPORT IPmcStringBuffer<char>* create_context(long* result);
// The message log of the process (made on first use, logging off); it
// belongs to the library and is never released by the caller.
QVVXMI_EXPORT ILogSetting* create_log_interface(long* result);

// The state interface (service "ServiceState", anonymous when no user is set).
QVVXMI_EXPORT IStateManagement* create_state_management(const ISoapParameter* parameter, long* result);

// The job templates of a device (service "JobTemplate", anonymous when no
// user is set), and its paging form reading templates in windows of CHUNK
// with a progress observer (query_interface(kSplitProgressId)).
QVVXMI_EXPORT IJobTemplateManagement* create_jobtemplate_management(const ISoapParameter* parameter, long* result);
QVVXMI_EXPORT IJobTemplateManagement* create_jobtemplate_management_split(const ISoapParameter* parameter,
                                                                         long* result, unsigned long chunk);

// The owners of job templates (service "JobTemplateOwner", anonymous when
// no user is set), and its paging form reading owners in windows of CHUNK.
QVVXMI_EXPORT IJobTemplateOwnerManagement* create_jobtemplate_owner_management(const ISoapParameter* parameter,
                                                                             long* result);
QVVXMI_EXPORT IJobTemplateOwnerManagement* create_jobtemplate_owner_management_split(const ISoapParameter* parameter,
                                                                                   long* result, unsigned long chunk);

// The jobs of a device (service "Job", anonymous when no user is set), and
// its paging form reading jobs in windows of CHUNK.
QVVXMI_EXPORT IJobManagement* create_job_management(const ISoapParameter* parameter, long* result);
QVVXMI_EXPORT IJobManagement* create_job_management_split(const ISoapParameter* parameter, long* result,
                                                          unsigned long chunk);

// The job log of a device (service "JobLog", anonymous when no user is set).
QVVXMI_EXPORT IJobLogManagement* create_joblog_management(const ISoapParameter* parameter, long* result);

// Running job templates on a device (service "JobTemplate/Execution",
// anonymous when no user is set).
QVVXMI_EXPORT IJobTemplateManagementEx* create_jobtemplate_management_ex(const ISoapParameter* parameter,
                                                                        long* result);

// The status configuration of a device (service "StatusConfig", anonymous
// when no user is set).
QVVXMI_EXPORT IStatusConfigManagement* create_status_config_management(const ISoapParameter* parameter,
                                                                       long* result);

// System data of a device (service "SystemData", never anonymous).
QVVXMI_EXPORT ISystemDataManagement* create_system_data_management(const ISoapParameter* parameter, long* result);

// Chain links of a device (service "CustomerEngineer/ChainLink", never
// anonymous).
QVVXMI_EXPORT IChainLinkManagement* create_chainlink_management(const ISoapParameter* parameter, long* result);

// The account IDs of a device (service "Account", anonymous when no user is
// set), and its paging form reading IDs in windows of CHUNK.
QVVXMI_EXPORT IAccountIDManagement* create_account_id_management(const ISoapParameter* parameter, long* result);
QVVXMI_EXPORT IAccountIDManagement* create_account_id_management_split(const ISoapParameter* parameter,
                                                                       long* result, unsigned long chunk);

// The accounting relations of a device (service "AccountingRelation",
// anonymous when no user is set), and its paging form reading the related
// IDs in windows of CHUNK.
QVVXMI_EXPORT IAccountingRelationManagement* create_accounting_relation_management(const ISoapParameter* parameter,
                                                                                   long* result);
QVVXMI_EXPORT IAccountingRelationManagement* create_accounting_relation_management_split(
    const ISoapParameter* parameter, long* result, unsigned long chunk);

// The address book of a device (service "AddressBook", anonymous when no
// user is set), and its paging form reading entries in windows of CHUNK.
QVVXMI_EXPORT IAddressBookManagement* create_addressbook_management(const ISoapParameter* parameter, long* result);
QVVXMI_EXPORT IAddressBookManagement* create_addressbook_management_split(const ISoapParameter* parameter,
                                                                         long* result, unsigned long chunk);

// The mailboxes of a device (service "MailBox", anonymous when no user is
// set), and its paging form reading boxes in windows of CHUNK.
QVVXMI_EXPORT IMailBoxManagement* create_mailbox_management(const ISoapParameter* parameter, long* result);
QVVXMI_EXPORT IMailBoxManagement* create_mailbox_management_split(const ISoapParameter* parameter, long* result,
                                                                  unsigned long chunk);

// The user information of a device (service "UserInformation", anonymous
// when no user is set), and its paging form reading users in windows of
// CHUNK, with a progress observer (query_interface(kSplitProgressId)).
QVVXMI_EXPORT IUserInformationManagement* create_user_information_management(const ISoapParameter* parameter,
                                                                             long* result);
QVVXMI_EXPORT IUserInformationManagement* create_user_information_management_split(const ISoapParameter* parameter,
                                                                                   long* result,
                                                                                   unsigned long chunk);

// The users of a device (service "User", anonymous when no user is set),
// and its paging form reading users in windows of CHUNK by UserID or Index,
// with a progress observer; a CHUNK of 0 is accepted (no windows).
QVVXMI_EXPORT IUserManagement* create_user_management(const ISoapParameter* parameter, long* result);
QVVXMI_EXPORT IUserManagement* create_user_management_split(const ISoapParameter* parameter, long* result,
                                                             unsigned long chunk);

// The keys of a device (service "KeyManagement", anonymous when no user is
// set), and its paging form reading keys in windows of CHUNK by Identifier
// (no progress observer: query_interface goes to the plain object).
QVVXMI_EXPORT IKeyManagement* create_key_management(const ISoapParameter* parameter, long* result);
QVVXMI_EXPORT IKeyManagement* create_key_management_split(const ISoapParameter* parameter, long* result,
                                                          unsigned long chunk);

// Keys generated by a device (service "KeyManagementLocal", anonymous when
// no user is set).
QVVXMI_EXPORT IKeyManagementLocal* create_key_management_local(const ISoapParameter* parameter, long* result);

// True when this machine can run the client (an XML document can be made).
QVVXMI_EXPORT bool is_korrin_available();

}  // namespace NVxmi::NCommon
