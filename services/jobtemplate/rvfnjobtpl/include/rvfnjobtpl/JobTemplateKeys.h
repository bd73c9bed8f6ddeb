// The names of the property-map nodes in which the job-template service
// keeps the job templates of a device and the device's owner limits, shared
// by the service and the function module.
#pragma once

namespace NRVJobTemplateKey {
inline constexpr char kJobTemplateList[] = "JobTemplateList";  // list; entry 0 is the prototype while listing
inline constexpr char kJobTemplate[] = "JobTemplate";          // structure: one template
inline constexpr char kIdentifier[] = "JTIdentifier";          // String
inline constexpr char kName[] = "JTName";                      // String
inline constexpr char kDescription[] = "JTDescription";        // String
inline constexpr char kOwnerType[] = "OwnerType";              // String: "UserId" or the mailbox owner type
inline constexpr char kOwner[] = "JTOwner";                    // String
inline constexpr char kCreationDateTime[] = "JTCreationDateTime";  // String, "%Y/%m/%d %H:%M:%S"
inline constexpr char kModifiedDateTime[] = "JTModifiedDateTime";  // String, same form
inline constexpr char kMailboxIn[] = "eMailboxIn";             // Boolean
inline constexpr char kInstructionFile[] = "JTInstructionFile";  // String: the document as Base64
inline constexpr char kRelationID[] = "JTRelationID";          // String, optional
inline constexpr char kLimitation[] = "Limitation";            // structure: the owner limits
inline constexpr char kUserIDList[] = "UserIDList";            // list of String "UserId"
inline constexpr char kMailBoxIDList[] = "MailBoxIDList";      // list of String "MailBoxId"
inline constexpr char kUserId[] = "UserId";                    // item of UserIDList; user owner type
inline constexpr char kMailBoxId[] = "MailBoxId";              // item of MailBoxIDList
inline constexpr char kDeviceModel[] = "DeviceModel";          // String
inline constexpr char kScannerOption[] = "ScannerOption";      // Boolean
inline constexpr char kTallyonMode[] = "TallyonMode";          // NumberUnsigned: 0 off, 1 internal, 2 network
inline constexpr char kAdminName[] = "AdminName";              // String
// Kept in the same tree by the service; the module neither reads nor writes them.
inline constexpr char kMailBoxIDMin[] = "MailBoxIDMin";
inline constexpr char kMailBoxIDMax[] = "MailBoxIDMax";
inline constexpr char kSupportOIDList[] = "SupportOIDList";
inline constexpr char kMachineOId[] = "MachineOId";
inline constexpr char kSupportOIDListPath[] = "Root/Limitation/SupportOIDList";
inline constexpr char kVersion[] = "2.2.0";
}  // namespace NRVJobTemplateKey
