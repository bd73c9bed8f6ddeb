// The dialogs of the progress and report pieces as the device search and
// the "Add Device" dialog open them.  Until those dialogs are available to
// this library, each is shown as a plain message box with the same texts and
// answers, and the attribute-reading run adds the queued devices in order
// (active service first) without a progress window.
#include "deviceops/CRVSearchMethodMgr.h"
#include "deviceops/CRVServiceTargetAddAttrDeviceDlg.h"
#include "deviceops/DeviceOpsText.h"

#include <fd/ui.h>

#include <algorithm>
#include <rvcommon/IRVService.h>

namespace deviceops {

namespace {

constexpr const char* kAttributeQuestion =
    "Retrieving attributes from the device(s) will overwrite the attribute settings in Task Line Editor. "
    "\n\nDo you want to proceed with getting attributes from the device?\n\n"
    "- Make sure the device is switched on. \n- This process may take some time.  \n"
    "  (Please refer to Help for the required duration.)";
constexpr const char* kAttributeQuestionCaption = "Add Device - Get Device Attributes";
constexpr const char* kDuplicateHeading[] = {
    "There is already a device with the same IP address/hostname.",
    "Devices with the above IP addresses or host names do not have fax functions.",
};

}  // namespace

int AskAttributeReading() {
  switch (ShowSearchMessage(true, kAttributeQuestion, fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONQUESTION)) {
    case fd::ui::IDYES:
    case fd::ui::IDOK:
      return fd::ui::IDOK;
    case fd::ui::IDNO:
      return fd::ui::IDNO;
    default:
      return fd::ui::IDCANCEL;
  }
}

long RunSearchProgress(CRVSearchMethodMgr* engine, const std::vector<CRVSearchAddJob>& jobs) {
  bool failed = false, missing = false;
  for (const CRVSearchAddJob& job : jobs) {
    std::vector<IRVService*> order = job.services;
    if (job.activeIndex > 0 && job.activeIndex < static_cast<int>(order.size()))
      std::rotate(order.begin(), order.begin() + job.activeIndex, order.begin() + job.activeIndex + 1);
    for (IRVService* service : order) {
      CRVSearchTarget record = job.record;
      const NRVResult::ECode rc = engine->AddToService(service, &record);
      if (rc == NRVResult::kAttributeReadFailed) missing = true;
      else if (rc != NRVResult::kSuccess && rc != NRVResult::kNotSupported) failed = true;
    }
  }
  return failed ? -1 : missing ? NRVResult::kAttributeReadFailed : 0;
}

long RunAddProgress(CRVServiceTargetAddAttrDeviceDlg* owner, const qvstd::CQVString& id,
                    const std::vector<IRVService*>& services, int active) {
  std::vector<IRVService*> order = services;
  if (active > 0 && active < static_cast<int>(order.size()))
    std::rotate(order.begin(), order.begin() + active, order.begin() + active + 1);
  bool failed = false, missing = false;
  for (IRVService* service : order) {
    const NRVResult::ECode rc = owner->AddToService(service, id);
    if (rc == NRVResult::kAttributeReadFailed) missing = true;
    else if (rc != NRVResult::kSuccess && rc != NRVResult::kNotSupported) failed = true;
  }
  return failed ? -1 : missing ? NRVResult::kAttributeReadFailed : 0;
}

void ShowDuplicateList(int mode, const std::vector<qvstd::CQVString>& texts) {
  qvstd::CQVString text;
  for (const qvstd::CQVString& t : texts) text += t;
  text += "\n";
  text += kDuplicateHeading[mode == 1 ? 1 : 0];
  ShowSearchMessage(true, text, fd::ui::MB_ICONWARNING);
}

void ShowAddedDevices(const std::vector<qvstd::CQVString>& lines) {
  qvstd::CQVString text;
  for (const qvstd::CQVString& line : lines) text += line + "\n";
  ShowSearchMessage(true, text, fd::ui::MB_ICONINFORMATION);
}

void ShowReport(const qvstd::CQVString& caption, const qvstd::CQVString& heading, const qvstd::CQVString& details) {
  fd::ui::message_box(nullptr, std::string(heading.c_str()) + "\n\n" + details.c_str(), caption.c_str(),
                      fd::ui::MB_ICONWARNING);
}

}  // namespace deviceops
