// The progress and report dialogs as the device search and the "Add Device"
// dialog open them: the attribute question, the attribute-reading progress
// run with the search engine or the dialog as its owner, the duplicate and
// refusal lists, the added-device list and the result report.
#include "deviceops/CRVDuplicatedMsgDlg.h"
#include "deviceops/CRVProgressBar.h"
#include "deviceops/CRVPropertyGetHintDlg.h"
#include "deviceops/CRVReportResultDlg.h"
#include "deviceops/CRVSearchMethodMgr.h"
#include "deviceops/CRVServiceTargetAddAttrDeviceDlg.h"
#include "deviceops/DeviceOpsText.h"

#include <QApplication>

#include <utility>

namespace deviceops {

namespace {

std::function<void(CRVProgressBar&)>& Preparer() {
  static std::function<void(CRVProgressBar&)> prepare;
  return prepare;
}

// The search engine as the progress run's owner: each pair adds a record
// made from the job, as the engine would have made it.
class SearchOwner final : public CRVProgressBarOwner {
 public:
  explicit SearchOwner(CRVSearchMethodMgr* engine) : m_engine(engine) {}
  int AddToService(IRVService* service, const CRVProgressJob& job) override {
    CRVSearchTarget record;
    record.SetAddress(job.address);
    record.SetDeviceType(job.deviceTypeID);
    record.SetMACAddress(job.macAddress);
    record.UpdateDeviceTypeName();
    record.SetTargetID(job.targetID);
    record.SetDeviceLocation(job.location);
    record.SetDeviceName(job.label);
    return m_engine->AddToService(service, &record);
  }
  void StopReadingAttributes() override { m_engine->SetReadLatestAttributes(false); }

 private:
  CRVSearchMethodMgr* m_engine;
};

// The "Add Device" dialog as the progress run's owner.
class AddDialogOwner final : public CRVProgressBarOwner {
 public:
  explicit AddDialogOwner(CRVServiceTargetAddAttrDeviceDlg* dialog) : m_dialog(dialog) {}
  int AddToService(IRVService* service, const CRVProgressJob& job) override {
    return m_dialog->AddToService(service, job.targetID);
  }
  void StopReadingAttributes() override { m_dialog->SetReadAttributesOnAdd(false); }

 private:
  CRVServiceTargetAddAttrDeviceDlg* m_dialog;
};

long Run(CRVProgressBar& progress) {
  if (Preparer()) Preparer()(progress);
  progress.DoModal();
  return progress.GetResult();
}

}  // namespace

void SetProgressPreparer(std::function<void(CRVProgressBar&)> prepare) { Preparer() = std::move(prepare); }

int AskAttributeReading() {
  CRVPropertyGetHintDlg dialog(QApplication::activeWindow());
  return dialog.DoModal();
}

long RunSearchProgress(CRVSearchMethodMgr* engine, const std::vector<CRVSearchAddJob>& jobs) {
  SearchOwner owner(engine);
  CRVProgressBar progress(QApplication::activeWindow());
  progress.SetOwner(CRVProgressBar::kOwnerSearchEngine, &owner);
  // The MAC address stays empty: the engine does not need it to add.
  for (const CRVSearchAddJob& queued : jobs) {
    CRVProgressJob job;
    job.targetID = queued.record.GetTargetID();
    job.label = queued.record.GetDeviceName();
    job.address = queued.record.GetAddress();
    job.deviceTypeName = queued.record.GetDeviceTypeName();
    job.deviceTypeID = queued.record.GetDeviceType();
    job.location = queued.record.GetDeviceLocation();
    job.services = queued.services;
    job.activeIndex = queued.activeIndex;
    progress.AddJob(job);
  }
  return Run(progress);
}

long RunAddProgress(CRVServiceTargetAddAttrDeviceDlg* owner_dialog, const qvstd::CQVString& id,
                    const qvstd::CQVString& type_name, const qvstd::CQVString& address,
                    const std::vector<IRVService*>& services, int active) {
  AddDialogOwner owner(owner_dialog);
  CRVProgressBar progress(owner_dialog);
  progress.SetOwner(CRVProgressBar::kOwnerAddDeviceDialog, &owner);
  CRVProgressJob job;
  job.targetID = id;
  job.label = type_name;
  job.address = address;
  job.services = services;
  job.activeIndex = active;
  progress.AddJob(job);
  return Run(progress);
}

void ShowDuplicateList(int mode, const std::vector<qvstd::CQVString>& texts) {
  CRVDuplicatedMsgDlg dialog(QApplication::activeWindow());
  dialog.mode = mode;
  dialog.lines = texts;
  dialog.DoModal();
}

void ShowAddedDevices(const std::vector<qvstd::CQVString>& lines) {
  CRVAddTargetReportDlg dialog(QApplication::activeWindow());
  dialog.SetLines(lines);
  dialog.DoModal();
}

void ShowReport(const qvstd::CQVString& caption, const qvstd::CQVString& heading, const qvstd::CQVString& details) {
  CRVReportResultDlg::ShowReport(caption, heading, qvstd::CQVString(), details);
}

}  // namespace deviceops
