// CRVJobTemDevice: one management-service connection with one device for
// job-template work.  Each command of the function target makes one, opens
// it, calls one or a few operations and lets it go.
//
// The connection asks the device's management-service factory for the
// job-template, owner, user, mailbox and status-configuration interfaces,
// each made for one operation and released at its end, and turns their
// answers into records, owners, user IDs, mailbox numbers, the scanner flag
// and the accounting mode.  Documents travel through temporary files of the
// module's private folder, each of a name of its own, and Base64 text.
// Every failed management call is recorded in the owner (SetLastVXMiCode).
#pragma once

#include <rvfnjobtpl_export.h>

#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <list>
#include <vector>

class CRVDSJTFunctionTarget;
class IKORRINiManagement;
class IPmdDevice;
class IPmmPluginManager;
namespace NVxmi {
class ISoapParameter;
}

class RVFNJOBTPL_EXPORT CRVJobTemDevice {
 public:
  struct CJTInfo {
    qvstd::CQVString strIdentifier;
    qvstd::CQVString strInstructionFile;  // the document as Base64
    qvstd::CQVString strOwnerType;        // "UserId" or the mailbox owner type text
    qvstd::CQVString strOwner;
  };

  CRVJobTemDevice(CRVDSJTFunctionTarget* owner, const char* address, qvstd::CQVString account,
                  qvstd::CQVString password, int port, qvstd::CQVString community,
                  qvstd::CQVString write_community);
  CRVJobTemDevice(const CRVJobTemDevice&) = delete;
  CRVJobTemDevice& operator=(const CRVJobTemDevice&) = delete;
  ~CRVJobTemDevice();

  // Opens the connection through the owner's ConnectManagement; its code
  // unchanged on failure.  The requests go to the plain endpoint.
  NRVResult::ECode initialize_IKORRINi();

  NRVResult::ECode GetAllJobTemplate();
  NRVResult::ECode GetJobTemplate();
  NRVResult::ECode AddJobTemplate();
  NRVResult::ECode SetJobTemplate();
  NRVResult::ECode deleteJobTemplate();
  NRVResult::ECode GetUserID();
  NRVResult::ECode GetMailBoxID();
  NRVResult::ECode GetJobTemplateOwner(CJTInfo& record);
  NRVResult::ECode SetJobTemplateOwner();
  NRVResult::ECode GetScannerOption(bool& present);
  NRVResult::ECode GetTallyonMode();

  std::list<CJTInfo>& Records() { return m_records; }
  const std::vector<qvstd::CQVString>& UserIDs() const { return m_userIDs; }
  const std::vector<qvstd::CQVString>& MailBoxIDs() const { return m_mailboxIDs; }
  const std::vector<qvstd::CQVString>& OptionNames() const { return m_optionNames; }
  int TallyonMode() const { return m_tallyonMode; }

 private:
  // Writes the document of ENTRY (an IJobTemplateInfo) to a file of its own
  // and encodes it into BASE64; false when either fails.
  bool FetchDocument(void* entry, qvstd::CQVString& base64);
  // Add (true) or set (false) of the first record.
  NRVResult::ECode StoreJobTemplate(bool add);

  qvstd::CQVString m_strAccount;
  qvstd::CQVString m_strPassword;
  qvstd::CQVString m_strCommunity;
  qvstd::CQVString m_strWriteCommunity;
  qvstd::CQVString m_strAddress;
  unsigned short m_port = 0;
  std::vector<qvstd::CQVString> m_optionNames;
  // Off until the device reports its accounting mode.
  int m_tallyonMode = 0;
  CRVDSJTFunctionTarget* m_pOwner = nullptr;
  std::list<CJTInfo> m_records;
  std::vector<qvstd::CQVString> m_userIDs;
  std::vector<qvstd::CQVString> m_mailboxIDs;
  IPmmPluginManager* m_pPluginManager = nullptr;
  IPmdDevice* m_pDevice = nullptr;
  IKORRINiManagement* m_pFactory = nullptr;
  NVxmi::ISoapParameter* m_pParameter = nullptr;
};
