// Feeds made-up data to the KCMI job side: as a received trap to the job
// manager and to the trap subjects' update, as the reply of one job and as
// the walk of the job tables to the jobs' result steps and the manager's
// list building.  Nothing may crash; a job refreshed from the data answers
// every asked property with a value or a code.
//
// Input: a first byte choosing the list mask, the character set and the
// properties asked, then records of [variable][instance][type][length]
// [bytes...].  The device has no address, so every request of its own
// fails and nothing leaves the process.
#include "CPmdIETFPrinterStatus.h"
#include "CPmdKCMIDevice.h"
#include "CPmdKCMIPrinterJob.h"
#include "CPmdKCMITrapSubject.h"
#include "pmaToolkit.h"
#include "pmdBase.h"
#include "pmmDevShared.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

namespace J = NPmdKCMIJob;

const long kMibs[] = {NPmdKCMITrap::HR_DEVICE_INDEX, J::TRAP_JOB_INSTANCE, J::CLIENT_ID, J::TYPE, J::NAME_CODE,
                      J::OWNER_CODE, J::HOST_INTERFACE, J::STATE, J::STATE_REASON_1, J::STATE_REASON_2,
                      J::STATE_REASON_3, J::ORIGINATOR_CODE, J::OUTPUT_TRAY, J::SUBMIT_TIME,
                      J::ACCOUNTING_USER_CODE, J::DONE_SUBMIT_TIME, J::IMPRESSIONS, J::MEDIA_SHEETS,
                      J::COMPLETE_TIME, J::TEXT, 1054, 1135, 1137, 1138, 1139, 1140};
const char* const kInstances[] = {"1.1", "1.2", "1", "", "0", "1.1.17", "1.2.17", "1.3.106", "1.1.1", "x.y", "2.1"};
const long kTypes[] = {NPmcAsnDatum::ASNTYPE_INTEGER,   NPmcAsnDatum::ASNTYPE_OCTET_STRING,
                       NPmcAsnDatum::ASNTYPE_OBJECT_ID, NPmcAsnDatum::ASNTYPE_COUNTER32,
                       NPmcAsnDatum::ASNTYPE_NULL,      0 /* a variable without value */};
const unsigned long kIds[] = {0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307, 0x308,
                              0x309, 0x30A, 0x30B, 0x30C, 0x30D, 0x30E, 0x30F, 0x14300, 0x999};

template <class T>
std::size_t count_of(const T& array) {
  return sizeof array / sizeof array[0];
}

class Device final : public CPmdKCMIDevice {
 public:
  Device() : CPmdKCMIDevice("1.3.6.1.4.1.253.8.62.1.99", "KCMI Fuzz") {}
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

  // One job from the reply of its own GET and from the walk.
  for (const IPmaDataAccessListList* w : {static_cast<const IPmaDataAccessListList*>(nullptr),
                                          static_cast<const IPmaDataAccessListList*>(&walk)}) {
    auto* job = new CPmdKCMIPrinterJob(device, "1.1", "1", "1", charset, IPmdObject::CLASS_PRINT_JOB,
                                       NPmdJob::STATUS_OTHER);
    IPmaDataAccess* texts = pma_create_data_access(nullptr);
    job->set_property_for_refresh_first(ids, w ? nullptr : reply, w, texts);
    if (job->set_property_for_refresh_second(ids, w ? nullptr : reply, w, reply) == 0) check_job(job, ids);
    texts->release();
    job->destroy();
  }

  // The walk through the manager's list building; the data as a trap.
  auto* manager = new CPmdKCMIPrinterJobManager(device, "1", charset);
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

  // The subjects' update (never initialised: what they make is dropped).
  static auto* subject = new CPmdKCMIJobTrapSubject(nullptr, "1", "2",
                                                    new CPmdKCMIPrinterJobManager(device, "1", 17), nullptr,
                                                    false, true);
  IPmaDataAccess* copy = nullptr;
  if (reply->copy(&copy) == 0) subject->update(copy);
  static auto* printer = new CPmdKCMIPrinterTrapSubject(nullptr, new CPmdIETFPrinterStatus(device, "1"), false, true);
  if (reply->copy(&copy) == 0) printer->update(copy);

  manager->destroy();
  ids->release();
  reply->release();
  return 0;
}
