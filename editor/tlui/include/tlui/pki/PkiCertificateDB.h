// Lists of certificates from the user's certificate stores with a filter.
//
// Store numbers: 1 "MY", 2 "AddressBook", 3 "CA", 4 "ROOT".  Filter modes of
// checkCertificate: 1 has a private key, 2 every certificate, 3 end-entity
// certificates, 4 certification authorities and certificates without basic
// constraints, 5 self-issued certificates.  Errors are CertificateDBException.
// A list operation holds no handle between calls: it acquires a crypto
// context, opens the store, lists, closes the store and releases the context.
#pragma once

#include <tlui/pki/PkiCertificate.h>

#include <memory>
#include <vector>

namespace pki {

using CryptProvider = fd::certstore::Context*;
using CertStore = fd::certstore::Store*;

class CertificateDB {
 public:
  CertificateDB() = default;
  ~CertificateDB();
  CertificateDB(const CertificateDB&) = delete;
  CertificateDB& operator=(const CertificateDB&) = delete;

  CryptProvider openCSP();
  void closeCSP(CryptProvider provider);
  // An unknown number or a store that cannot be read releases the provider first.
  CertStore openCertificateDB(CryptProvider provider, int storeNumber);
  void closeCertificateDB(CryptProvider provider, CertStore store);

  // The four lists: NAME (optional) is an encoded subject name when
  // *SUBJECTFLAG is set, else an encoded issuer name; *LIMIT > 0 stops the
  // list at that many.  0, or 2 when the limit was reached.
  int getCertificateListFromMY(const ByteBuffer* name, std::vector<Certificate>& list,
                               const bool* subjectFlag, const int* limit);
  int getCertificateListFromAddressBook(const ByteBuffer* name, std::vector<Certificate>& list,
                                        const bool* subjectFlag, const int* limit);
  int getCertificateListFromCA(const ByteBuffer* name, std::vector<Certificate>& list,
                               const bool* subjectFlag, const int* limit);
  int getCertificateListFromROOT(const ByteBuffer* name, std::vector<Certificate>& list,
                                 const bool* subjectFlag, const int* limit);

  int getCertificateList(int storeNumber, int mode, const ByteBuffer* name, bool subjectFlag,
                         std::vector<Certificate>& list, int limit);
  // 1 when the certificate passes the filter MODE, else 0.
  int checkCertificate(const CertContext& context, int mode);
  // 0 unknown, 1 certification authority, 2 end entity.
  int checkbasicConstraints(const CertContext& context);

 private:
  CryptProvider m_provider = nullptr;
  CertStore m_store = nullptr;
  CertContext m_context;
  ByteBuffer m_buffer;
};

}  // namespace pki
