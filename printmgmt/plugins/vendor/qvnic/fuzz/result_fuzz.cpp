// Feeds made-up replies to the result steps of the QVNIC and VELM classes:
// the international device's system texts (read, and the bytes written as
// a name), the third generation's serial number, the firmware versions of
// both printers, the trays of the QVNIC printer, the addressing-method
// write results, the VELM storage, and VELM jobs and job type names.  The
// text bytes are anything, invalid UTF-8 included.  Nothing may crash;
// every entry carries a value or a code, a text entry read without error
// is valid UTF-8, and a name write either queues one variable or fails
// with nothing queued.
//
// Input: a first byte choosing the properties asked, then records of
// [variable][instance][type][length][bytes...].  The devices have no
// address, so every request of their own fails and nothing leaves the
// process.
#include "CPmdQVNICDevice.h"
#include "CPmdQVNICPrinter.h"
#include "CPmdVELMDevice.h"
#include "CPmdVELMPrinter.h"
#include "pmaToolkit.h"
#include "pmdBase.h"
#include "pmmDevShared.h"

#include "fd/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

const long kMibs[] = {1703, 1704, 1705, 1148, 2017, 1021, 1044, 2007, 3858, 3860, 3015, 3029, 3827, 20000, 20001};
const char* const kInstances[] = {"", "1", "2", "10", "1.1", "1.3", "101.1", "2.14130105", "2.14130101", "x"};
const long kTypes[] = {NPmcAsnDatum::ASNTYPE_INTEGER, NPmcAsnDatum::ASNTYPE_OCTET_STRING,
                       NPmcAsnDatum::ASNTYPE_OBJECT_ID, NPmcAsnDatum::ASNTYPE_NULL, 0 /* no value */};

template <class T>
std::size_t count_of(const T& array) {
  return sizeof array / sizeof array[0];
}

using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

// The classes with their steps opened.
class Intl final : public CPmdQVNICI18NDevice {
 public:
  Intl() : CPmdQVNICI18NDevice("1.3.6.1.4.1.8072.9999.9999.1.704", "QVNIC Fuzz") {}
  using CPmdQVNICI18NDevice::add_mib_for_set_name;
  using CPmdQVNICI18NDevice::add_property_result_for_get_contact;
  using CPmdQVNICI18NDevice::add_property_result_for_get_location;
  using CPmdQVNICI18NDevice::add_property_result_for_get_name;
  using CPmdQVNICI18NDevice::add_property_result_for_get_serialNumber;
};

class Printer final : public CPmdQVNICPrinter {
 public:
  explicit Printer(CPmdDevice* device) : CPmdQVNICPrinter(device, "1", "2") {}
  using CPmdQVNICPrinter::add_property_result_for_get_romVersion;
  using CPmdQVNICPrinter::create_inputtray_list;
  using CPmdQVNICPrinter::create_outputtray_list;
};

class Velm final : public CPmdVELMDevice {
 public:
  Velm() : CPmdVELMDevice("1.3.6.1.4.1.8072.9999.9999.1.800", "VELM Fuzz") {}
};

class VelmPrinter final : public CPmdVELMPrinter {
 public:
  explicit VelmPrinter(CPmdDevice* device) : CPmdVELMPrinter(device, "1", "10", "101", "151") {}
  using CPmdVELMPrinter::add_property_result_for_get_romVersion;
};

class VelmStorage final : public CPmdVELMStorageRAM {
 public:
  using CPmdVELMStorageRAM::CPmdVELMStorageRAM;
  using CPmdVELMStorageRAM::add_property_result_for_get_capacity;
};

class VelmJob final : public CPmdVELMPrinterJob {
 public:
  explicit VelmJob(CPmdDevice* device) : CPmdVELMPrinterJob(device, "101.1", "101", "1", "101", "151") {}
};

// The data as a walk: one column per variable number, in input order.
class Walk final : public IPmaDataAccessListList {
 public:
  ~Walk() override {
    for (auto& [mib, column] : m_columns) column->release();
  }
  void add(long mib, const char* instance, long type, const void* bytes, unsigned long length) {
    IPmaDataAccess*& column = m_columns[mib];
    if (column == nullptr) column = pma_create_data_access(nullptr);
    if (type == 0) column->add_read(mib, instance);
    else column->add_write(mib, instance, type, bytes, length);
  }
  void release() override {}
  long get_count() const override { return static_cast<long>(m_columns.size()); }
  long get_list(long index, const IPmaDataAccess** out) const override {
    for (const auto& [mib, column] : m_columns)
      if (index-- == 0) {
        *out = column;
        return 0;
      }
    return -2;
  }
  long find_list(long mib, const IPmaDataAccess** out) const override {
    auto it = m_columns.find(mib);
    if (it == m_columns.end()) return -9999;
    *out = it->second;
    return 0;
  }

 private:
  std::map<long, IPmaDataAccess*> m_columns;
};

// Every entry carries a value or a code; a text read without error is
// valid UTF-8 when UTF8 is set.
void check(GetResults* results, bool utf8) {
  CPmdListWalker<IPmdObject::CGetPropertyResult> walk(results);
  while (const IPmdObject::CGetPropertyResult* e = walk.next()) {
    if (e->result != 0) continue;
    if (e->data.type == IPmdObject::CPropertyCommon::TYPE_NONE) std::abort();
    if (e->data.type != IPmdObject::CPropertyCommon::TYPE_TEXT) continue;
    if (e->data.text_length() > 0 && e->data.text_bytes() == nullptr) std::abort();
    std::string out;
    if (utf8 && !fd::text::convert(std::string_view(e->data.text_bytes(), e->data.text_length()), "UTF-8", "UTF-8",
                                   out))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t head = data[0];
  IPmaDataAccess* reply = pma_create_data_access(nullptr);
  Walk walk;
  for (std::size_t at = 1; at + 4 <= size;) {
    const long mib = kMibs[data[at] % count_of(kMibs)];
    const char* instance = kInstances[data[at + 1] % count_of(kInstances)];
    const long type = kTypes[data[at + 2] % count_of(kTypes)];
    std::size_t length = data[at + 3];
    at += 4;
    if (length > size - at) length = size - at;
    if (type == 0) reply->add_read(mib, instance);
    else reply->add_write(mib, instance, type, data + at, static_cast<unsigned long>(length));
    walk.add(mib, instance, type, data + at, static_cast<unsigned long>(length));
    at += length;
  }

  static Intl* intl = new Intl();  // no address: its own requests fail
  static Velm* velm = new Velm();
  GetResults* results = pmd_create_get_property_result_list();
  intl->add_property_result_for_get_name(reply, &walk, results);
  intl->add_property_result_for_get_location(reply, &walk, results);
  intl->add_property_result_for_get_contact(reply, &walk, results);
  check(results, true);
  intl->add_property_result_for_get_serialNumber(reply, &walk, results);
  auto* printer = new Printer(intl);
  printer->add_property_result_for_get_romVersion(reply, &walk, results);
  auto* velm_printer = new VelmPrinter(velm);
  velm_printer->add_property_result_for_get_romVersion(reply, &walk, results);
  auto* storage = new VelmStorage(velm);
  storage->add_property_result_for_get_capacity(reply, &walk, results);
  check(results, false);
  results->release();

  // The bytes after the first as a name written to the device.
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  IPmaDataAccess* queued = pma_create_data_access(nullptr);
  CPmdDeviceResetMode mode;
  bool lock = false;
  const long rc = intl->add_mib_for_set_name(IPmdObject::CPropertyCommon::CData::text(name.data(), name.size()),
                                             queued, &mode, &lock);
  if (queued->get_count() != (rc == 0 ? 1 : 0)) std::abort();
  queued->release();

  // Trays from the walk (the list owns them).
  IPmcPtrList<IPmdObject>* trays = pmd_create_object_list();
  printer->create_inputtray_list(&walk, trays);
  printer->create_outputtray_list(&walk, trays);
  trays->release();

  // A VELM job refreshed from the reply; the bytes as a job type name.
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  static const unsigned long kIds[] = {NPmdJob::JOB_NAME, NPmdJob::STATUS, NPmdJob::INPUT_TRAY, NPmdJob::NUP,
                                       NPmdJob::SUBMIT_TIME};
  for (std::size_t i = 0; i < count_of(kIds); ++i)
    if ((head >> i) & 1) ids->add_tail(const_cast<unsigned long*>(&kIds[i]));
  auto* job = new VelmJob(velm);
  if (job->set_property_for_refresh(ids, reply) == 0) {
    GetResults* job_results = nullptr;
    if (job->get_property_list(ids, &job_results) == 0) {
      check(job_results, false);
      job_results->release();
    }
  }
  job->destroy();
  auto* manager = new CPmdVELMPrinterJobManager(velm, "1", "101", "151");
  switch (manager->get_job_classId(name.c_str())) {
    case IPmdObject::CLASS_PRINT_JOB:
    case IPmdObject::CLASS_FAX_JOB:
    case IPmdObject::CLASS_SCAN_JOB:
    case IPmdObject::CLASS_COPY_JOB:
    case IPmdObject::CLASS_HOST_SYSTEM_JOB: break;
    default: std::abort();
  }
  manager->destroy();

  ids->release();
  storage->destroy();
  velm_printer->destroy();
  printer->destroy();
  reply->release();
  return 0;
}
