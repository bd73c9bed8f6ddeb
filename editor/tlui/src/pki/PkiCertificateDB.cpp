/*
 * Lists certificates from the system stores, with a complete open, filter and close cycle for each
 * pass. The getCertificateListFrom methods fix a store number and a filter mode and go through
 * ListOf to getCertificateList. That method opens a provider, opens the store on it, puts the
 * candidates through checkCertificate and closes store and provider in reverse order. Errors
 * travel up as exceptions, and the layers that catch an ErrorException append their own code and
 * step to its message.
 */
#include <tlui/pki/PkiCertificateDB.h>

#include <cerrno>

namespace pki {

namespace {

// Returns null for a number outside 1 to 4; openCertificateDB turns that into error class 6 with
// the rejected number as the value.
const char* StoreName(int storeNumber) {
  switch (storeNumber) {
    case 1: return "MY";
    case 2: return "AddressBook";
    case 3: return "CA";
    case 4: return "ROOT";
    default: return nullptr;
  }
}

// Reports INNER again as this layer's error CODE at STEP with class ERRORCLASS.
[[noreturn]] void Rethrow(const ErrorException& inner, unsigned errorClass, const char* code,
                          const char* step) {
  // The inner message stays in front, so the text reads from the innermost failure outwards: the
  // DB-1901 entry first, then DB-2401 with its own step and Value = 0x0. The inner numeric value
  // survives only inside that text.
  throw CertificateDBException(errorClass, inner.getMessage() + code, step, 0);
}

}  // namespace

CertificateDB::~CertificateDB() {
  // Released in the reverse of the order in which openCSP and openCertificateDB create them, since
  // a store is opened on a provider.
  m_context.reset();
  delete m_store;
  delete m_provider;
}

CryptProvider CertificateDB::openCSP() {
  unsigned long error = 0;
  std::unique_ptr<fd::certstore::Context> context = fd::certstore::Context::acquire(&error);
  if (!context) throw CertificateDBException(1, "DB-1901", "openCSP:CryptAcquireContext", error);
  // Ownership passes to the caller as a raw pointer, to be given back through closeCSP.
  return context.release();
}

void CertificateDB::closeCSP(CryptProvider provider) {
  if (!provider) throw CertificateDBException(2, "DB-2001", "closeCSP:CryptReleaseContext", EINVAL);
  delete provider;
}

// Takes over PROVIDER only on failure: both error paths delete it before they throw, so the caller
// must not release it again. On success the caller owns both the provider and the returned store.
CertStore CertificateDB::openCertificateDB(CryptProvider provider, int storeNumber) {
  const char* name = StoreName(storeNumber);
  if (!name) {
    delete provider;
    throw CertificateDBException(6, "DB-2101", "openCertificateDB:CertOpenSystemStore",
                                 static_cast<unsigned long>(storeNumber));
  }
  // Remains the reported error when PROVIDER is null, because the open call is then skipped.
  int error = EINVAL;
  std::unique_ptr<fd::certstore::Store> store;
  if (provider) store = fd::certstore::Store::open(*provider, name, &error);
  if (!store) {
    delete provider;
    throw CertificateDBException(3, "DB-2102", "openCertificateDB:CertOpenSystemStore",
                                 static_cast<unsigned long>(error));
  }
  return store.release();
}

// PROVIDER is touched only when STORE is null, and is then deleted. After a normal close it still
// belongs to the caller, who passes it to closeCSP.
void CertificateDB::closeCertificateDB(CryptProvider provider, CertStore store) {
  if (!store) {
    delete provider;
    throw CertificateDBException(4, "DB-2201", "closeCertificateDB:CertCloseStore", EINVAL);
  }
  delete store;
}

// Returns 0 when every candidate was looked at and 2 as soon as LIMIT certificates were accepted;
// a LIMIT of 0 or less means no limit. LIST is emptied first, even if the call fails later. A null
// NAME takes the whole store, otherwise SUBJECTFLAG chooses between a search by subject and one by
// issuer.
int CertificateDB::getCertificateList(int storeNumber, int mode, const ByteBuffer* name,
                                      bool subjectFlag, std::vector<Certificate>& list, int limit) {
  list.clear();
  CryptProvider provider = nullptr;
  try {
    provider = openCSP();
  } catch (const ErrorException& e) {
    Rethrow(e, e.getErrorClass(), "DB-2401", "getCertificateList:openCSP");
  }
  CertStore store = nullptr;
  try {
    store = openCertificateDB(provider, storeNumber);
  } catch (const ErrorException& e) {
    // Nothing is deleted here, because openCertificateDB has already released the provider when it
    // throws.
    Rethrow(e, e.getErrorClass(), "DB-2402", "getCertificateList:openCertificateDB");
  }

  int result = 0;
  {
    NewHandlerScope scope;
    try {
      std::vector<CertContext> found;
      // Points at the store's own vector to avoid copying it. With a name it is redirected to
      // FOUND, which is declared outside the if so that it outlives the loop.
      const std::vector<CertContext>* candidates = &store->certificates();
      if (name) {
        std::string copy(reinterpret_cast<const char*>(name->GetData()), name->GetLength());
        found = subjectFlag ? store->find_by_subject(copy) : store->find_by_issuer(copy);
        candidates = &found;
      }
      int count = 0;
      for (const CertContext& context : *candidates) {
        if (checkCertificate(context, mode) != 1) continue;
        list.emplace_back(context);
        ++count;
        // With a LIMIT of 2 and exactly two matches the result is still 2, so 2 says that the
        // limit was reached, not that more certificates exist.
        if (limit > 0 && count >= limit) {
          result = 2;
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      // The handles are raw pointers, so each handler frees them itself, store before provider,
      // before it throws on.
      delete store;
      delete provider;
      throw CertificateDBException(5, "DB-2403", "getCertificateList:new",
                                   name ? name->GetLength() : 0);
    } catch (const CertificateException& e) {
      delete store;
      delete provider;
      Rethrow(e, 7, "DB-2404", "getCertificateList:CertificateException");
    } catch (const CertificateDBException& e) {
      delete store;
      delete provider;
      Rethrow(e, e.getErrorClass(), "DB-2405", "getCertificateList::CertificateDBException");
    }
  }

  try {
    closeCertificateDB(provider, store);
  } catch (const ErrorException& e) {
    Rethrow(e, e.getErrorClass(), "DB-2406", "getCertificateList:closeCertificateDB");
  }
  try {
    closeCSP(provider);
  } catch (const ErrorException& e) {
    Rethrow(e, e.getErrorClass(), "DB-2407", "getCertificateList:closeCSP");
  }
  return result;
}

// Returns 1 if the certificate passes the filter MODE and 0 if not; a null context or an unknown
// mode gives 0. Modes 3 and 4 are complements around the value 2, so a certificate whose
// constraints can be read passes exactly one of them.
int CertificateDB::checkCertificate(const CertContext& context, int mode) {
  if (!context) return 0;
  switch (mode) {
    case 1:
      return context->has_private_key() ? 1 : 0;
    case 2:
      return 1;
    case 3:
      try {
        return checkbasicConstraints(context) == 2 ? 1 : 0;
      } catch (const ErrorException& e) {
        // Rethrow does not return, so control cannot fall from this case into the next one.
        Rethrow(e, e.getErrorClass(), "DB-2901", "checkCertificate:checkbasicConstraints");
      }
    case 4:
      try {
        return checkbasicConstraints(context) != 2 ? 1 : 0;
      } catch (const ErrorException& e) {
        Rethrow(e, e.getErrorClass(), "DB-2902", "checkCertificate:checkbasicConstraints");
      }
    case 5:
      return context->issuer_equals_subject() ? 1 : 0;
    default:
      return 0;
  }
}

int CertificateDB::checkbasicConstraints(const CertContext& context) {
  if (!context) return 0;
  NewHandlerScope scope;
  try {
    return static_cast<int>(context->basic_constraints());
  } catch (const std::bad_alloc&) {
    throw CertificateDBException(5, "DB-3001", "checkbasicConstraints:new", 0);
  }
}

namespace {

// Maps the optional arguments: a null SUBJECTFLAG means false, a search by issuer, and a null
// LIMIT means 0, no limit.
int ListOf(CertificateDB& db, int storeNumber, int mode, const ByteBuffer* name,
           std::vector<Certificate>& list, const bool* subjectFlag, const int* limit,
           const char* code, const char* step) {
  try {
    return db.getCertificateList(storeNumber, mode, name, subjectFlag && *subjectFlag, list,
                                 limit ? *limit : 0);
  } catch (const ErrorException& e) {
    Rethrow(e, e.getErrorClass(), code, step);
  }
}

}  // namespace

int CertificateDB::getCertificateListFromMY(const ByteBuffer* name, std::vector<Certificate>& list,
                                            const bool* subjectFlag, const int* limit) {
  return ListOf(*this, 1, 1, name, list, subjectFlag, limit, "DB-0501",
                "getCertificateListFromMY:getCertificateList");
}

int CertificateDB::getCertificateListFromAddressBook(const ByteBuffer* name,
                                                     std::vector<Certificate>& list,
                                                     const bool* subjectFlag, const int* limit) {
  constexpr const char* kStep = "getCertificateListFromAddressBook:getCertificateList";
  int result = ListOf(*this, 2, 2, name, list, subjectFlag, limit, "DB-0601", kStep);
  if (result == 2) return 2;
  // The end-entity certificates of the CA store belong to the address book too.
  std::vector<Certificate> authorities;
  // Cannot be 0 when a limit is set, since reaching it has already returned 2 above; a 0 would
  // lift the limit for the second pass. With a limit of 5 and 3 certificates found, 2 remain.
  int rest = (limit && *limit > 0) ? *limit - static_cast<int>(list.size()) : 0;
  // Collects into a separate vector because getCertificateList empties its output list, which
  // would lose the results of the first pass.
  result = ListOf(*this, 3, 3, name, authorities, subjectFlag, &rest, "DB-0602", kStep);
  try {
    for (const Certificate& certificate : authorities) list.push_back(certificate);
  } catch (const CertificateException& e) {
    Rethrow(e, 7, "DB-0603", "getCertificateListFromAddressBook:CertificateException");
  }
  return result;
}

int CertificateDB::getCertificateListFromCA(const ByteBuffer* name, std::vector<Certificate>& list,
                                            const bool* subjectFlag, const int* limit) {
  return ListOf(*this, 3, 4, name, list, subjectFlag, limit, "DB-0701",
                "getCertificateListFromCA:getCertificateList");
}

int CertificateDB::getCertificateListFromROOT(const ByteBuffer* name,
                                              std::vector<Certificate>& list,
                                              const bool* subjectFlag, const int* limit) {
  return ListOf(*this, 4, 5, name, list, subjectFlag, limit, "DB-0801",
                "getCertificateListFromROOT:getCertificateList");
}

}  // namespace pki
