/*
 * Fetches attributes for a set of targets, either through one service or across all services that
 * know them. GetAttributes asks for confirmation, and the answer decides the path: a command to
 * the given service, or GetFromAllServices. The latter gathers matching targets, asks about
 * passwords for older devices, runs the reader, reports the outcome and notifies the tree. Target
 * pointers are borrowed throughout; nothing here deletes them.
 */
#include "views/CRVAttributeRetrieval.h"

#include "views/CRVTreeMgr.h"
#include "views/FrameStrings.h"

#include <shell/CRVServiceMgr.h>
#include <shell/FrameMessage.h>

#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>
#include <rvcommonui/CRVCommonDialog.h>

#include <fd/ui.h>

#include <deviceops/CRVProgressBarGet.h>

#include <algorithm>
#include <unordered_set>

namespace {

constexpr unsigned kCmdGetAttributes = 40000;
// Returned when the user declines one of the confirmations, which lets callers tell this from a
// failure.
constexpr int kCancelled = -19;
// The one FindServiceTarget error that does not end the collection: it means that a service lacks
// the target.
constexpr int kNotFound = -12;
constexpr unsigned kServiceWord = 61599;
constexpr unsigned kResultTitle = 62022;
constexpr unsigned kRetrieved = 62023;
constexpr unsigned kFailedHeading = 62024;
constexpr unsigned kFailedDetails = 62026;
constexpr unsigned kStoppedHeading = 62027;
constexpr unsigned kStoppedDetails = 62028;

long AsParameter(CRVServiceTargetList& list) {
  return static_cast<long>(reinterpret_cast<std::intptr_t>(&list));
}

// Prefers device type and address; a target that is not a CRVCommonServiceTarget is listed by its
// name.
std::string DefaultDeviceText(IRVServiceTarget* target) {
  if (auto* common = dynamic_cast<CRVCommonServiceTarget*>(target))
    return common->GetDeviceTypeAndAddress().GetString();
  return target->GetServiceTargetName().c_str();
}

// Gives an empty path when the target is of another class or has no property map.
std::string DefaultMapPath(IRVServiceTarget* target) {
  if (auto* common = dynamic_cast<CRVCommonServiceTarget*>(target))
    if (CRVPropertyMap* map = common->GetPropertyMap()) return map->getFullPath().c_str();
  return std::string();
}

std::string DefaultTargetName(IRVServiceTarget* target) {
  qvstd::CQVString name;
  CRVProgressBarGet::FormatTargetName(target, name);
  return name.c_str();
}

// Runs the modal progress dialog and takes the outcome from its three lists, not from DoModal's
// result. The pointers are copied out because the dialog, and its lists with it, ends with this
// function.
CRVAttributeRetrieval::ReadResult DefaultRead(CRVServiceTargetList& targets) {
  CRVAttributeRetrieval::ReadResult result;
  CRVProgressBarGet dialog(nullptr);
  dialog.SetMode(1);
  dialog.SetTargetList(&targets);
  dialog.DoModal();
  auto copy = [](CRVServiceTargetList& from, std::vector<IRVServiceTarget*>& to) {
    for (unsigned i = 0; i < from.GetItemCount(); ++i) to.push_back(from.GetItem(i));
  };
  copy(dialog.GetFailedList(), result.failed);
  copy(dialog.GetSucceededList(), result.read);
  copy(dialog.GetSkippedList(), result.skipped);
  return result;
}

}  // namespace

// The steps that depend on dialogs, device data or name formatting are held as callable members,
// and these are their defaults.
CRVAttributeRetrieval::CRVAttributeRetrieval()
    : m_reader(DefaultRead), m_deviceText(DefaultDeviceText), m_mapPath(DefaultMapPath),
      m_targetName(DefaultTargetName) {}

// Counts distinct device texts, not targets: three old targets with texts A, B and A give
// "A\r\nB\r\n" and 2. Null entries and those for which Is62Device holds are left out, and text is
// overwritten even when the count is 0.
int CRVAttributeRetrieval::ListOldVersionDevices(const CRVServiceTargetList& targets, qvstd::CQVString& text) {
  std::string lines;
  int count = 0;
  std::unordered_set<std::string> seen;
  for (unsigned i = 0; i < targets.GetItemCount(); ++i) {
    IRVServiceTarget* target = targets.GetItem(i);
    if (!target || target->Is62Device()) continue;
    const std::string device = m_deviceText(target);
    if (!seen.insert(device).second) continue;
    lines += device + "\r\n";
    ++count;
  }
  text = lines.c_str();
  return count;
}

// Returns -1 for a missing argument, kCancelled when the user declines, and otherwise the result
// of the path taken. The first confirmation also fills all_services, so it has to come before the
// branch.
int CRVAttributeRetrieval::GetAttributes(IRVService* service, CRVServiceTargetList* targets) {
  if (!service || !targets) return -1;
  const CRVCommonDialog dialog(service->GetServiceName(), qvstd::CQVString());
  int all_services = 0;
  if (!dialog.Confirmation4Get(all_services, qvstd::CQVString(), 0)) return kCancelled;
  if (all_services) return GetFromAllServices(service, targets);

  qvstd::CQVString old_devices;
  const int count = ListOldVersionDevices(*targets, old_devices);
  const mfcstd::CString passwords = service->GetPasswordType(targets);
  // The second question appears only if there is an old device and the service names a password
  // type; either one alone goes straight on to the command.
  if (count != 0 && !passwords.IsEmpty() &&
      !dialog.Confirmation4GetPassword(0, mfcstd::CString(old_devices.c_str()), passwords,
                                       CRVCommonDialog::kPasswordUse))
    return kCancelled;
  return service->OnCommand(kCmdGetAttributes, AsParameter(*targets));
}

int CRVAttributeRetrieval::GetFromAllServices(IRVService* service, CRVServiceTargetList* targets) {
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVServiceTargetList collected;
  // Adds this service's own object for each requested id. An id known to two services therefore
  // ends up in the list twice, as two different targets. Any error but kNotFound stops the whole
  // run before anything is read.
  auto collect = [&](IRVService* from) -> int {
    for (unsigned i = 0; i < targets->GetItemCount(); ++i) {
      IRVServiceTarget* found = nullptr;
      const int code = from->FindServiceTarget(targets->GetItem(i)->GetTargetID(), found);
      if (code == 0) {
        collected.Append(found);
      } else if (code != kNotFound) {
        return code;
      }
    }
    return 0;
  };
  if (const int code = collect(service)) return code;
  for (int i = 0; i < services->GetServiceCount(); ++i) {
    IRVService* other = services->GetService(i);
    // The starting service was collected above, and a second pass would add its targets again.
    if (!other || other == service) continue;
    if (const int code = collect(other)) return code;
  }

  qvstd::CQVString old_devices;
  const int count = ListOldVersionDevices(collected, old_devices);
  std::string warning;
  for (int i = 0; i < services->GetServiceCount(); ++i) {
    IRVService* each = services->GetService(i);
    bool manages = false;
    // Stops at the first match; one collected target is enough for a service to have its say in
    // the password warning.
    for (unsigned k = 0; k < collected.GetItemCount() && !manages; ++k)
      manages = collected.GetItem(k)->GetService() == each;
    if (!each || !manages) continue;
    qvstd::CQVString text;
    if (each->IsPasswordWarningNeeded(text)) warning += std::string(text.c_str()) + "\r\n";
  }
  // With no service selected in the tree the dialog speaks for the service
  // the command came from.
  IRVService* active = services->GetActiveService();
  if (!active) active = service;
  const CRVCommonDialog dialog(active->GetServiceName(), qvstd::CQVString());
  if (count != 0 && !warning.empty() &&
      !dialog.Confirmation4GetPassword(1, mfcstd::CString(old_devices.c_str()), mfcstd::CString(warning.c_str()),
                                       CRVCommonDialog::kPasswordUse))
    return kCancelled;

  // The reader works on the whole list, and its result is reported before the tree is notified.
  const ReadResult result = m_reader(collected);
  Report(result.failed, result.skipped);
  CRVTreeMgr* tree = CRVTreeMgr::GetInstance();
  // Walks from the last index down to 0; testing before the decrement keeps the unsigned counter
  // from wrapping, also for an empty list. Failed targets are notified too, only skipped ones are
  // passed over.
  for (unsigned i = collected.GetItemCount(); i-- > 0;) {
    IRVServiceTarget* target = collected.GetItem(i);
    if (std::find(result.skipped.begin(), result.skipped.end(), target) != result.skipped.end()) continue;
    tree->UpdateNotify(2, target, m_mapPath(target).c_str());
  }
  return 0;
}

// Builds one line per target: display name D, service word W and target name T become "DW:T\n".
std::string CRVAttributeRetrieval::ReportLine(IRVServiceTarget* target) {
  const qvstd::CQVString service = CRVServiceMgr::GetInstance()->GetServiceDisplayName(target->GetService());
  return std::string(service.c_str()) + tleframe::FrameString(kServiceWord).c_str() + ":" + m_targetName(target) +
         "\n";
}

// Picks one of three forms: a plain message if nothing failed or was skipped, the stopped report
// if there are only skipped targets, and the failed report as soon as one failed. With two failed
// and one skipped, the failed report lists three lines, failed ones first.
void CRVAttributeRetrieval::Report(const std::vector<IRVServiceTarget*>& failed,
                                   const std::vector<IRVServiceTarget*>& skipped) {
  const qvstd::CQVString title = tleframe::FrameString(kResultTitle);
  if (failed.empty() && skipped.empty()) {
    fd::ui::message_box(m_owner, tleframe::FrameString(kRetrieved).c_str(), title.c_str(),
                        fd::ui::MB_ICONINFORMATION | fd::ui::MB_OK);
    return;
  }
  std::string skipped_lines;
  for (IRVServiceTarget* target : skipped) skipped_lines += ReportLine(target);
  if (failed.empty()) {
    CRVCommonDialog::ResultReport4GetAll(title, tleframe::FrameString(kStoppedHeading), qvstd::CQVString(),
                                         tleframe::FormatFrameString(kStoppedDetails, skipped_lines).c_str());
    return;
  }
  std::string lines;
  for (IRVServiceTarget* target : failed) lines += ReportLine(target);
  lines += skipped_lines;
  CRVCommonDialog::ResultReport4GetAll(title, tleframe::FrameString(kFailedHeading), qvstd::CQVString(),
                                       tleframe::FormatFrameString(kFailedDetails, lines).c_str());
}
