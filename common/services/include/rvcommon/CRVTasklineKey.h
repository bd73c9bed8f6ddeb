// CRVTasklineKey: the key of one job template stored on a device, as the
// job-template entries of a property map carry it (times, relation ID,
// identifier, name, mailbox-input flag), plus a word of the caller's own.
// CRVTasklineKeyList: an owning list of keys with look-up and sorting.
//
// In the property map the times are local-time texts "%Y/%m/%d %H:%M:%S"
// (empty for none); in the key they are C time values (0 for none).
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <memory>
#include <vector>

class CRVPropertyMapListOrStruct;

class RVCOMMON_EXPORT CRVTasklineKey {
 public:
  // The attribute names of a job-template entry.
  static const qvstd::CQVString m_strJTCreateDateTime;    // "JTCreationDateTime", String
  static const qvstd::CQVString m_strJTModifiedDateTime;  // "JTModifiedDateTime", String
  static const qvstd::CQVString m_strJTKeyword;           // "JTRelationID", String
  static const qvstd::CQVString m_strJTIdentifier;        // "JTIdentifier", String
  static const qvstd::CQVString m_strJTName;              // "JTName", String
  static const qvstd::CQVString m_streMailboxIn;          // "eMailboxIn", Boolean

  CRVTasklineKey();
  // Reads ENTRY with Initialize (its result is not kept).
  explicit CRVTasklineKey(CRVPropertyMapListOrStruct& entry);
  CRVTasklineKey(const CRVTasklineKey& other);
  CRVTasklineKey& operator=(const CRVTasklineKey& other);
  virtual ~CRVTasklineKey();

  // Reads the six attributes of ENTRY.  False when one of the five texts is
  // missing (the fields read before keep their new values); a missing flag
  // becomes false with a log record.
  bool Initialize(CRVPropertyMapListOrStruct& entry);
  // Writes the six attributes into ENTRY, marking changed values; false when
  // one of the five texts is missing (those before are already set).
  bool SetValueTo(CRVPropertyMapListOrStruct& entry) const;

  long GetCreateDateTime() const { return m_createDateTime; }
  void SetCreateDateTime(long value) { m_createDateTime = value; }
  // The time as text; empty for 0.
  qvstd::CQVString GetCreateDateTimeString() const;
  // StringToTime of TEXT (empty: 0); always true.
  bool SetCreateDateTime(const qvstd::CQVString& text);

  long GetModifiedDateTime() const { return m_modifiedDateTime; }
  void SetModifiedDateTime(long value) { m_modifiedDateTime = value; }
  qvstd::CQVString GetModifiedDateTimeString() const;
  bool SetModifiedDateTime(const qvstd::CQVString& text);

  // The relation ID.
  const qvstd::CQVString& GetKeyword() const { return m_keyword; }
  void SetKeyword(const qvstd::CQVString& text) { m_keyword = text; }
  const qvstd::CQVString& GetIdentifier() const { return m_identifier; }
  void SetIdentifier(const qvstd::CQVString& text) { m_identifier = text; }
  const qvstd::CQVString& GetName() const { return m_name; }
  void SetName(const qvstd::CQVString& text) { m_name = text; }
  bool IsMailboxIn() const { return m_mailboxIn; }
  void SetMailboxIn(bool value) { m_mailboxIn = value; }
  unsigned long GetItemData() const { return m_itemData; }
  void SetItemData(unsigned long value) { m_itemData = value; }

  bool IsSameIdentifier(const qvstd::CQVString& identifier) const;
  // No creation time.
  bool IsNull() const { return m_createDateTime == 0; }
  void Reset();
  // operator== and the same identifier.
  bool IsEqual(const CRVTasklineKey& other) const;

  // "%Y/%m/%d %H:%M:%S" in local time to a C time value: 0 (and a log
  // record) for an empty text, one without a blank between date and time,
  // or fewer than three date or three time fields; -1 for a date the C time
  // functions cannot represent.
  static long StringToTime(const qvstd::CQVString& text);
  // A C time value to that text in local time; empty (and a log record)
  // when the value cannot be converted.
  static qvstd::CQVString TimeToString(long value);

 private:
  long m_createDateTime = 0;
  long m_modifiedDateTime = 0;
  qvstd::CQVString m_keyword;
  qvstd::CQVString m_identifier;
  qvstd::CQVString m_name;
  bool m_mailboxIn = false;
  unsigned long m_itemData = 0;
};

// The same creation time and the same relation ID ignoring ASCII case (two
// empty relation IDs are equal, one empty one is not).  The forms with an
// entry read a key from it first; an entry that gives none is unequal.
RVCOMMON_EXPORT bool operator==(const CRVTasklineKey& a, const CRVTasklineKey& b);
RVCOMMON_EXPORT bool operator==(const CRVTasklineKey& key, CRVPropertyMapListOrStruct& entry);
RVCOMMON_EXPORT bool operator==(CRVPropertyMapListOrStruct& entry, const CRVTasklineKey& key);

class RVCOMMON_EXPORT CRVTasklineKeyList {
 public:
  CRVTasklineKeyList();
  CRVTasklineKeyList(const CRVTasklineKeyList&) = delete;
  CRVTasklineKeyList& operator=(const CRVTasklineKeyList&) = delete;
  virtual ~CRVTasklineKeyList();

  // Appends a key for every structure of LIST.  An element that is no
  // structure or gives no key stops with false; keys appended before stay.
  bool Initialize(CRVPropertyMapListOrStruct& list);

  unsigned int GetItemCount() const { return static_cast<unsigned int>(m_keys.size()); }
  // The stored key; null past the end.
  CRVTasklineKey* GetItem(unsigned int index) const;
  // Copies the stored key into KEY; false past the end.
  bool GetItem(unsigned int index, CRVTasklineKey& key) const;

  // Store a copy of KEY, or a key read from ENTRY (false when it gives
  // none), at the end or at INDEX (0 to the count).  STORED, when given,
  // receives the stored key's address.
  bool Append(const CRVTasklineKey& key, CRVTasklineKey** stored = nullptr);
  bool Append(CRVPropertyMapListOrStruct& entry, CRVTasklineKey** stored = nullptr);
  bool InsertAt(unsigned int index, const CRVTasklineKey& key, CRVTasklineKey** stored = nullptr);
  bool InsertAt(unsigned int index, CRVPropertyMapListOrStruct& entry, CRVTasklineKey** stored = nullptr);
  bool RemoveAt(unsigned int index);
  void RemoveAll() { m_keys.clear(); }

  // A key without identifier finds the one stored key equal to it (none or
  // several: null).  A key with identifier finds the first equal key with
  // that identifier, else the only equal key, else null.
  const CRVTasklineKey* FindByKey(const CRVTasklineKey& key) const;
  // The first key with IDENTIFIER.
  const CRVTasklineKey* FindByIdentifier(const qvstd::CQVString& identifier) const;
  // Keys without identifier first, by name; then by identifier number, then
  // by name.
  void Sort();

 protected:
  // True when A comes before B in Sort's order; false for a null key.
  static bool SortCompare(const CRVTasklineKey* a, const CRVTasklineKey* b);

 private:
  bool Store(unsigned int index, std::unique_ptr<CRVTasklineKey> key, CRVTasklineKey** stored);

  std::vector<std::unique_ptr<CRVTasklineKey>> m_keys;
};
