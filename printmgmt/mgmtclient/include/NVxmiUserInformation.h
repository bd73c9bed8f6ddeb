// The per-user information of a device: who a user is, which services the
// user may use with which colour limits, the user's usage counters, and the
// user's pool-service account and mail address.
//
// Records are plain value holders made by the factories of the
// user-information interface and ended with release().  A record owns its
// sub-records and lists: setting another one releases the one held before
// (setting the one already held does nothing), and releasing the record
// releases them.  A list owns what is appended to it and releases it.
//
// Optional numbers and booleans: the getter answers the value (0 or false
// while unset) and, when PRESENT is not null, whether it is set; a setter
// sets it, and nothing unsets it.  Texts answered are the record's own
// (null while unset), valid until the member changes.
//
// Values that the wire carries as names are numbers here: see the E* tables.
//
// The interface is made by NVxmi::NCommon::create_user_information_management
// (or its paging form); ended with release().  Results are the client's codes
// (NVxmiCommon.h).  On -601 *FAULT receives a fault object the caller
// releases; on any other result it is not written, nor is any other output.
// The virtual operations are declared in the order callers rely on; do not
// reorder them.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"
#include "NVxmiValues.h"

#include <IPmcPtrList.h>
#include <IPmcStringBuffer.h>

namespace NVxmi {

namespace NUserInformation {
// Service: "print" 0, "copy" 1, "scan" 2, "fax" 3.
enum EService : long { kPrint = 0, kCopy = 1, kScan = 2, kFax = 3 };
// ColorModeRestriction.
enum EColorModeRestriction : long {
  kNoRestriction = 0, kMonochromeOnly = 1, kLimitedColorAndMonochrome = 2, kColor = 3, kProhibit = 4
};
// colorMode: bit values.
enum EColorMode : long { kColorMode = 1, kMonochromeMode = 2, kLimitedColorMode = 4 };
// countType.
enum ECountType : long { kDuplex = 1, kReverse = 2 };
// postProcessing: "mailBox" 0, "server" 1, "e-mail" 2.
enum EPostProcessing : long { kMailBox = 0, kServer = 1, kEMail = 2 };
// finishingType: "z-fold" 0, "c-fold" 1, "punch" 2, "staple" 3, "booklet" 4.
enum EFinishingType : long { kZFold = 0, kCFold = 1, kPunch = 2, kStaple = 3, kBooklet = 4 };
// sendType: "normal" 0, "direct-FAX" 1, "iFAX" 2, "e-mailToFAX" 3, "relayBroadcast" 4.
enum ESendType : long { kNormalSend = 0, kDirectFax = 1, kIFax = 2, kEMailToFax = 3, kRelayBroadcast = 4 };
// receiveType: "normal" 0, "polling" 1.
enum EReceiveType : long { kNormalReceive = 0, kPolling = 1 };
// The user key of a user-information record: a "UserID" or a "SpecialUserID".
enum EKeyKind : long { kUserId = 0, kSpecialUserId = 1 };
}  // namespace NUserInformation

// An impressions limit of an internal right, or an impressions entry of a
// copy or print record: colorMode and count.
class ICounterItem {
 public:
  virtual long get_color_mode(bool* present) const = 0;  // 1
  virtual long get_count(bool* present) const = 0;       // 2
  virtual void set_color_mode(long mode) = 0;            // 3
  virtual void set_count(long count) = 0;                // 4
  virtual void release() = 0;                            // 5

 protected:
  virtual ~ICounterItem() = default;                     // 6
};

// A "Sheets" entry of a copy or print record: countType and count.
class ISheetsItem {
 public:
  virtual long get_count_type(bool* present) const = 0;  // 1
  virtual long get_count(bool* present) const = 0;       // 2
  virtual void set_count_type(long type) = 0;            // 3
  virtual void set_count(long count) = 0;                // 4
  virtual void release() = 0;                            // 5

 protected:
  virtual ~ISheetsItem() = default;                      // 6
};

// A "Counts" entry of the finishing record: finishingType and count.
class ICountsItem {
 public:
  virtual long get_finishing_type(bool* present) const = 0;  // 1
  virtual long get_count(bool* present) const = 0;           // 2
  virtual void set_finishing_type(long type) = 0;            // 3
  virtual void set_count(long count) = 0;                    // 4
  virtual void release() = 0;                                // 5

 protected:
  virtual ~ICountsItem() = default;                          // 6
};

// A right for an internal service: Service, ColorModeRestriction and the
// impressions limits.
class IAuthorizedRight {
 public:
  virtual long get_service(bool* present) const = 0;                        // 1
  virtual long get_color_mode_restriction(bool* present) const = 0;         // 2
  virtual IPmcPtrList<ICounterItem>* get_limits() const = 0;                // 3
  virtual void set_service(long service) = 0;                               // 4
  virtual void set_color_mode_restriction(long restriction) = 0;            // 5
  virtual void set_limits(IPmcPtrList<ICounterItem>* limits) = 0;           // 6: null is ignored
  virtual void release() = 0;                                               // 7

 protected:
  virtual ~IAuthorizedRight() = default;                                    // 8
};

// What an external right allows per colour mode.
class IAuthority {
 public:
  virtual bool get_color(bool* present) const = 0;          // 1
  virtual bool get_monochrome(bool* present) const = 0;     // 2
  virtual bool get_limited_color(bool* present) const = 0;  // 3
  virtual void set_color(bool on) = 0;                      // 4
  virtual void set_monochrome(bool on) = 0;                 // 5
  virtual void set_limited_color(bool on) = 0;              // 6
  virtual void release() = 0;                               // 7

 protected:
  virtual ~IAuthority() = default;                          // 8
};

// A right for an external service: Service and its authority.
class IAuthorizedRightExternal {
 public:
  virtual long get_service(bool* present) const = 0;        // 1
  virtual IAuthority* get_authority() const = 0;            // 2
  virtual void set_service(long service) = 0;               // 3
  virtual void set_authority(IAuthority* authority) = 0;    // 4
  virtual void release() = 0;                               // 5

 protected:
  virtual ~IAuthorizedRightExternal() = default;            // 6
};

// The counters of copying or printing (also the print part of a received
// fax): sheets and impressions.
class IPrintRecord {
 public:
  virtual IPmcPtrList<ISheetsItem>* get_sheets() const = 0;             // 1
  virtual IPmcPtrList<ICounterItem>* get_impressions() const = 0;       // 2
  virtual void set_sheets(IPmcPtrList<ISheetsItem>* sheets) = 0;        // 3
  virtual void set_impressions(IPmcPtrList<ICounterItem>* list) = 0;    // 4
  virtual void release() = 0;                                           // 5

 protected:
  virtual ~IPrintRecord() = default;                                    // 6
};

// An impressions entry of the scan record.
class IImpressions {
 public:
  virtual long get_color_mode(bool* present) const = 0;       // 1
  virtual long get_post_processing(bool* present) const = 0;  // 2
  virtual long get_count(bool* present) const = 0;            // 3
  virtual void set_count(long count) = 0;                     // 4
  virtual void set_color_mode(long mode) = 0;                 // 5
  virtual void set_post_processing(long processing) = 0;      // 6
  virtual void release() = 0;                                 // 7

 protected:
  virtual ~IImpressions() = default;                          // 8
};

class IScanRecord {
 public:
  virtual IPmcPtrList<IImpressions>* get_impressions() const = 0;     // 1
  virtual void set_impressions(IPmcPtrList<IImpressions>* list) = 0;  // 2
  virtual void release() = 0;                                         // 3

 protected:
  virtual ~IScanRecord() = default;                                   // 4
};

// A fax send record: sendType (ESendType), Count, Impressions, CallRate.
class ISendRecord {
 public:
  virtual long get_type(bool* present) const = 0;         // 1
  virtual long get_count(bool* present) const = 0;        // 2
  virtual long get_impressions(bool* present) const = 0;  // 3
  virtual long get_call_rate(bool* present) const = 0;    // 4
  virtual void set_type(long type) = 0;                   // 5
  virtual void set_count(long count) = 0;                 // 6
  virtual void set_impressions(long impressions) = 0;     // 7
  virtual void set_call_rate(long rate) = 0;              // 8
  virtual void release() = 0;                             // 9

 protected:
  virtual ~ISendRecord() = default;                       // 10
};

// A fax receive record: the send record's numbers (the type is a
// receiveType, EReceiveType) and the print record of what was received.
class IReceiveRecord : public ISendRecord {
 public:
  virtual IPrintRecord* get_print_record() const = 0;          // 10
  virtual void set_print_record(IPrintRecord* record) = 0;     // 11

 protected:
  ~IReceiveRecord() override = default;
};

class IFaxRecord {
 public:
  virtual IPmcPtrList<ISendRecord>* get_send_records() const = 0;          // 1
  virtual IPmcPtrList<IReceiveRecord>* get_receive_records() const = 0;    // 2
  virtual long get_call_rate(bool* present) const = 0;                     // 3
  virtual void set_send_records(IPmcPtrList<ISendRecord>* list) = 0;       // 4
  virtual void set_receive_records(IPmcPtrList<IReceiveRecord>* list) = 0; // 5
  virtual void set_call_rate(long rate) = 0;                               // 6
  virtual void release() = 0;                                              // 7

 protected:
  virtual ~IFaxRecord() = default;                                         // 8
};

// A user's usage counters.
class IAccountRecord {
 public:
  virtual IPrintRecord* get_copy_record() const = 0;                  // 1
  virtual IPrintRecord* get_print_record() const = 0;                 // 2
  virtual IScanRecord* get_scan_record() const = 0;                   // 3
  virtual IFaxRecord* get_fax_record() const = 0;                     // 4
  virtual IPmcPtrList<ICountsItem>* get_finishing_counts() const = 0; // 5
  virtual void set_copy_record(IPrintRecord* record) = 0;             // 6
  virtual void set_print_record(IPrintRecord* record) = 0;            // 7
  virtual void set_scan_record(IScanRecord* record) = 0;              // 8
  virtual void set_fax_record(IFaxRecord* record) = 0;                // 9
  virtual void set_finishing_counts(IPmcPtrList<ICountsItem>* list) = 0; // 10
  virtual void release() = 0;                                         // 11

 protected:
  virtual ~IAccountRecord() = default;                                // 12
};

// The identity of the calling client, sent as a request header of
// get_user_information.
class IClientIdentifier {
 public:
  virtual void set_version(const char* text) = 0;        // 1
  virtual void set_product_code(const char* text) = 0;   // 2
  virtual void set_serial_number(const char* text) = 0;  // 3
  virtual void set_address(const char* text) = 0;        // 4
  virtual const char* get_version() const = 0;           // 5
  virtual const char* get_product_code() const = 0;      // 6
  virtual const char* get_serial_number() const = 0;     // 7
  virtual const char* get_address() const = 0;          // 8
  virtual void release() = 0;                            // 9

 protected:
  virtual ~IClientIdentifier() = default;                // 10
};

// A text the device answered (the "AuthorizedRight" element as XML).
class IStringItem {
 public:
  virtual const char* get_text() const = 0;            // 1
  virtual const wchar_t* get_text_wide() const = 0;    // 2
  virtual void release() = 0;                          // 3

 protected:
  virtual ~IStringItem() = default;                    // 4
};

// One user's information.  The key is a "UserID" (key kind 0) or a
// "SpecialUserID" (any other kind); the pool-service password is held in
// the clear or encrypted (the Base64 text of one xenc:EncryptedData
// element), never both: setting one drops the other.
class IUserInformation {
 public:
  virtual long get_key_kind(bool* present) const = 0;                               // 1
  virtual const char* get_key() const = 0;                                          // 2
  virtual IPmcPtrList<IAuthorizedRight>* get_internal_rights() const = 0;           // 3
  virtual IPmcPtrList<IAuthorizedRightExternal>* get_external_rights() const = 0;   // 4
  virtual IAccountRecord* get_account_record() const = 0;                           // 5
  virtual const char* get_pool_service_user_name() const = 0;                       // 6
  virtual const char* get_mail_address() const = 0;                                 // 7
  virtual IStringItem* get_authorized_right() const = 0;                            // 8
  virtual void set_key_kind(long kind) = 0;                                         // 9
  virtual void set_key(const char* key) = 0;                                        // 10
  virtual void set_internal_rights(IPmcPtrList<IAuthorizedRight>* list) = 0;        // 11
  virtual void set_external_rights(IPmcPtrList<IAuthorizedRightExternal>* list) = 0;// 12
  virtual void set_account_record(IAccountRecord* record) = 0;                      // 13
  virtual void set_pool_service_user_name(const char* name) = 0;                    // 14
  virtual void set_mail_address(const char* address) = 0;                           // 15
  virtual void release() = 0;                                                       // 16
  virtual const char* get_encrypted_pool_service_password() const = 0;              // 17
  virtual const char* get_pool_service_password() const = 0;                        // 18
  virtual void set_pool_service_password(const char* password) = 0;                 // 19
  virtual void set_encrypted_pool_service_password(const char* base64) = 0;         // 20

 protected:
  virtual ~IUserInformation() = default;                                            // 21

 public:
  virtual void set_authorized_right(IStringItem* item) = 0;                         // 22
};

class IUserInformationManagement {
 public:
  // What get_user_information asks the device to answer, in this order.
  enum ERespond : long {
    kRespondInternalRights = 1,
    kRespondExternalRights = 2,
    kRespondAccountRecord = 4,
    kRespondPoolServiceUserName = 8,
    kRespondMailAddress = 32,
    kRespondAuthorizedRight = 64,
    kRespondEncryptedPoolServicePassword = 128,
  };

  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId (the paging form: its ISplitProgress for
  // kSplitProgressId); any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5..28: new empty records and lists (lists release what they hold); null
  // with -3 when out of memory.
  virtual ICounterItem* create_counter_item(long* result) = 0;                               // 5
  virtual IAuthorizedRight* create_authorized_right_internal(long* result) = 0;              // 6
  virtual IAuthorizedRightExternal* create_authorized_right_external(long* result) = 0;      // 7
  virtual IAccountRecord* create_account_record(long* result) = 0;                           // 8
  virtual IUserInformation* create_user_information(long* result) = 0;                       // 9
  virtual ISheetsItem* create_counter_item_second(long* result) = 0;                         // 10
  virtual ICountsItem* create_counts(long* result) = 0;                                      // 11
  virtual IImpressions* create_impressions(long* result) = 0;                                // 12
  virtual IReceiveRecord* create_receive_record(long* result) = 0;                           // 13
  virtual ISendRecord* create_send_record(long* result) = 0;                                 // 14
  virtual IPrintRecord* create_print_record(long* result) = 0;                               // 15
  virtual IScanRecord* create_scan_record(long* result) = 0;                                 // 16
  virtual IFaxRecord* create_fax_record(long* result) = 0;                                   // 17
  virtual IPmcPtrList<ICountsItem>* create_counts_list(long* result) = 0;                    // 18
  virtual IAuthority* create_authority(long* result) = 0;                                    // 19
  virtual IPmcPtrList<ICounterItem>* create_counter_item_list(long* result) = 0;             // 20
  virtual IPmcPtrList<IAuthorizedRight>* create_authorized_right_internal_list(long* result) = 0;   // 21
  virtual IPmcPtrList<IAuthorizedRightExternal>* create_authorized_right_external_list(long* result) = 0;  // 22
  virtual IPmcPtrList<IUserInformation>* create_user_information_list(long* result) = 0;     // 23
  virtual IPmcPtrList<ISheetsItem>* create_counter_item_second_list(long* result) = 0;       // 24
  virtual IPmcPtrList<IImpressions>* create_impressions_list(long* result) = 0;              // 25
  virtual IPmcPtrList<IReceiveRecord>* create_receive_record_list(long* result) = 0;         // 26
  virtual IPmcPtrList<ISendRecord>* create_send_record_list(long* result) = 0;               // 27
  virtual IClientIdentifier* create_client_identifier(long* result) = 0;                     // 28
  // 29: the information of the users named by USER_IDS or in the window
  // SCOPE (not both: -2), and of SPECIAL_USER_IDS; each may be null.
  // CONTEXT (may be null) is sent and replaced by the answered one; RESPOND
  // is a mask of ERespond.  CLIENT (may be null) goes as a request header.
  // On 0 *RESULT receives the records answered.
  virtual long get_user_information(IPmcPtrList<const char>* user_ids, IScope* scope,
                                    IPmcPtrList<const char>* special_user_ids, IPmcStringBuffer<char>* context,
                                    long respond, IPmcPtrList<IUserInformation>** result, IFault** fault,
                                    IClientIdentifier* client) = 0;
  // 30: writes USERS (those holding nothing are left out).  On 0 *RESULT
  // receives the records answered and *ITEM_FAULTS (may be null) the faults
  // the device reports per user.
  virtual long set_user_information(IPmcPtrList<IUserInformation>* users,
                                    IPmcPtrList<IUserInformation>** result, IFault** fault,
                                    IPmcPtrList<IFaultDetail>** item_faults) = 0;

 protected:
  virtual ~IUserInformationManagement() = default;
};

}  // namespace NVxmi
