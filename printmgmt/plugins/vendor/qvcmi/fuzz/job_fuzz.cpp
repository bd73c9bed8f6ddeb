// Feeds made-up data to the QVCMI job side, in the input format of the
// KCMI job fuzzer: as the reply of one job (alone and from a walk) to the
// QVCMI job's result steps, as the walk of both job tables to the
// manager's list building, as a trap to the manager, and as a job type
// name to the job type lookup.  Nothing may crash; a job refreshed from the
// data answers every asked property with a value or a code, and every name
// gives one of the five job classes.
//
// Input: a first byte choosing the list mask, the character set and the
// properties asked, then records of [variable][instance][type][length]
// [bytes...].  The device has no address, so every request of its own
// fails and nothing leaves the process.
#include "CPmdQVCMIDevice.h"
#include "CPmdQVCMIPrinterJob.h"
#include "pmaToolkit.h"
#include "pmdBase.h"
#include "pmmDevShared.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

namespace J = NPmdKCMIJob;
namespace Q = NPmdQVCMIJob;

const long kMibs[] = {J::TRAP_JOB_INSTANCE, J::STATE, Q::TYPE_CODE, J::DONE_SUBMIT_TIME, J::SUBMIT_TIME, J::NUP,
                      J::INPUT_TRAY, J::TEXT, Q::INPUT_DESCRIPTION, Q::CURRENT_LOCALIZATION,
                      Q::LOCALIZATION_CHARSET, J::NAME_CODE, J::OWNER_CODE, J::HOST_INTERFACE, J::CLIENT_ID,
                      J::STATE_REASON_1, J::COMPLETE_TIME};
const char* const kInstances[] = {"101.1", "151.1", "101.2", "101", "", "0", "101.5.17", "151.5.106",
                                  "1.1",   "1.2",   "x.y",   "101.1.1"};
const long kTypes[] = {NPmcAsnDatum::ASNTYPE_INTEGER,   NPmcAsnDatum::ASNTYPE_OCTET_STRING,
                       NPmcAsnDatum::ASNTYPE_OBJECT_ID, NPmcAsnDatum::ASNTYPE_COUNTER32,
                       NPmcAsnDatum::ASNTYPE_NULL,      0 /* a variable without value */};
const unsigned long kIds[] = {0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307, 0x308,
                              0x309, 0x30A, 0x30B, 0x30C, 0x30D, 0x30E, 0x30F, 0x14300, 0x999};

template <class T>
std::size_t count_of(const T& array) {
  return sizeof array / sizeof array[0];
}

class Device final : public CPmdQVCMIDevice {
 public:
  Device() : CPmdQVCMIDevice("1.3.6.1.4.1.253.8.62.1.99", "QVCMI Fuzz") {}
};

// The job with its result steps opened.
class Job final : public CPmdQVCMIPrinterJob {
 public:
  Job(CPmdDevice* device, unsigned long charset)
      : CPmdQVCMIPrinterJob(device, "101.1", "101", "1", "101", "151", charset, CLASS_PRINT_JOB,
                            NPmdJob::STATUS_OTHER) {}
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

void check_job(CPmdKCMIPrinterJob* job, IPmcPtrList<unsigned long>* ids) {
  IPmcPtrList<IPmdObject::CGetPropertyResult>* results = nullptr;
  if (job->get_property_list(ids, &results) != 0) return;
  {
    CPmdListWalker<IPmdObject::CGetPropertyResult> walk(results);
    while (const IPmdObject::CGetPropertyResult* e = walk.next()) {
      if (e->result != 0) continue;
      if (e->data.type == IPmdObject::CPropertyCommon::TYPE_NONE) std::abort();
      if (e->data.type == IPmdObject::CPropertyCommon::TYPE_TEXT && e->data.text_length() > 0 &&
          e->data.text_bytes() == nullptr)
        std::abort();
    }
  }
  results->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t head = data[0];

  // The bytes as a job type name.
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (Q::job_type_class(name.c_str())) {
    case IPmdObject::CLASS_PRINT_JOB:
    case IPmdObject::CLASS_FAX_JOB:
    case IPmdObject::CLASS_SCAN_JOB:
    case IPmdObject::CLASS_COPY_JOB:
    case IPmdObject::CLASS_HOST_SYSTEM_JOB: break;
    default: std::abort();
  }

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

  static Device* device = new Device();  // no address: its own requests fail
  const unsigned long charset = (head & 0x80) ? 106 : 17;
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  for (std::size_t i = 0; i < count_of(kIds); ++i)
    if (i == (head & 0x0F) || (head & 0x40)) ids->add_tail(const_cast<unsigned long*>(&kIds[i]));

  // One job from the reply of its own GET, and from the walk.
  auto* alone = new Job(device, charset);
  if (alone->set_property_for_refresh(ids, reply) == 0) check_job(alone, ids);
  alone->destroy();
  auto* listed = new Job(device, charset);
  IPmaDataAccess* texts = pma_create_data_access(nullptr);
  listed->set_property_for_refresh_first(ids, nullptr, &walk, texts);
  if (listed->set_property_for_refresh_second(ids, nullptr, &walk, reply) == 0) check_job(listed, ids);
  texts->release();
  listed->destroy();

  // The walk through the manager's list building; the data as a trap.
  auto* manager = (head & 0x20) ? new CPmdQVCMIPrinterJobManager(device, "1", "101", "151", charset)
                                : new CPmdQVCMIMultiCharSetPrinterJobManager(device, "1", "101", "151");
  IPmdJobList* current = nullptr;
  IPmdJobList* completed = nullptr;
  const long mask = (head >> 4) % 3;
  if (manager->create_job_list_from_data_access_list(mask, ids, &walk, mask != 2 ? &current : nullptr,
                                                     mask != 1 ? &completed : nullptr) == 0) {
    if (current) current->release();
    if (completed) completed->release();
  }
  long rc = 0;
  if (IPmdJob* job = manager->create_job_object_internal(reply, &rc)) job->destroy();
  IPmdObject::EClassId class_id = IPmdObject::CLASS_NONE;
  manager->get_classId_from_data_access(reply, "101.1", &class_id);

  manager->destroy();
  ids->release();
  reply->release();
  return 0;
}
