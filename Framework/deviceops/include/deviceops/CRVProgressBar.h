// CRVProgressBar: the modal progress dialog of adding found or entered
// devices to services (window 291, "Add Device - Get Device Attributes").
//
// The owner (the device search engine, kind 0, or the "Add Device" dialog,
// kind 1) queues one CRVProgressJob per device and runs DoModal.  A worker
// thread then handles every pair of device and service in order (the job's
// active service first), pausing two seconds before each, and calls the
// owner's AddToService for it while the dialog animates and names the pair.
// Cancel (or the close box) does not stop the work: the remaining pairs are
// still added, without reading attributes; the dialog ends only once the
// last pair is done.  GetResult then sums the outcomes up.
#pragma once

#include <qvstd/CQVString.h>

#include <QDialog>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class IRVService;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// One device to add, with the services to add it to.
struct CRVProgressJob {
  qvstd::CQVString targetID;
  qvstd::CQVString label;           // names the device in the progress text
  qvstd::CQVString address;         // IP address or host name
  qvstd::CQVString deviceTypeName;  // display name of the device type
  qvstd::CQVString deviceTypeID;
  qvstd::CQVString location;
  qvstd::CQVString macAddress;
  std::vector<IRVService*> services;  // not owned
  int activeIndex = -1;               // position of the active service; -1 unset
};

// What the dialog needs of its owner; called on the dialog's worker thread
// while the owner waits in DoModal.
class CRVProgressBarOwner {
 public:
  virtual ~CRVProgressBarOwner() = default;
  // Adds JOB's device to SERVICE, reading its attributes while reading is
  // on: 0 added, -25 added without its latest attributes, -5 the service
  // does not support the device, any other code a failure.
  virtual int AddToService(IRVService* service, const CRVProgressJob& job) = 0;
  // Switches attribute reading off for every later AddToService (the
  // search engine's read-latest-attributes flag, the dialog's
  // readAttributesOnAdd).  Called before each pair once the user cancelled.
  virtual void StopReadingAttributes() = 0;
};

class CRVProgressBar : public QDialog {
 public:
  static constexpr int kTemplate = 291;
  // Owner kinds.
  static constexpr int kOwnerSearchEngine = 0;
  static constexpr int kOwnerAddDeviceDialog = 1;
  // States.
  static constexpr int kStateIdle = 0;
  static constexpr int kStateRunning = 2;
  static constexpr int kStateCancelled = 4;

  explicit CRVProgressBar(QWidget* parent = nullptr);
  ~CRVProgressBar() override;

  // KIND is kOwnerSearchEngine or kOwnerAddDeviceDialog; with another kind
  // every pair counts as added without calling anybody.
  void SetOwner(int kind, CRVProgressBarOwner* owner);
  // Appends a copy of JOB; its services add to the total.
  void AddJob(const CRVProgressJob& job);
  // Runs the dialog and the work; returns once every pair is done (at once
  // without jobs).  The dialog's end code (IDCANCEL).
  int DoModal();
  // After DoModal: -1 when any pair failed, else -25 when any device was
  // added without its latest attributes, else 0.
  int GetResult() const;

  int GetAddedCount() const { return m_added; }
  int GetAddedWithoutAttributesCount() const { return m_addedWithoutAttributes; }
  int GetFailedCount() const { return m_failed; }
  int GetProcessedCount() const { return m_processed; }
  int GetTotalServiceCount() const { return m_totalServices; }
  int GetState() const;
  const std::vector<CRVProgressJob>& GetJobs() const { return m_jobs; }
  // The progress text shown (label 1140).
  qvstd::CQVString GetShownText() const;

  // Test seam: replaces the two-second pause before each pair (the argument
  // is the pause in milliseconds).
  void SetPause(std::function<void(int)> pause) { m_pause = std::move(pause); }

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void OnInitDialog();
  void AddThreadProc();
  int AddToService(IRVService* service, const CRVProgressJob& job);
  void OnCancel();
  void OnClose();

  int m_state = kStateIdle;
  int m_ownerKind = -1;
  CRVProgressBarOwner* m_owner = nullptr;
  std::vector<CRVProgressJob> m_jobs;
  int m_totalServices = 0;
  bool m_done = false;
  int m_added = 0;
  int m_addedWithoutAttributes = 0;
  int m_failed = 0;
  int m_processed = 0;
  qvstd::CQVString m_deviceText;
  qvstd::CQVString m_serviceText;
  std::thread m_worker;
  mutable std::mutex m_lock;  // state, done flag and the two texts
  int m_ticks = 0;
  std::function<void(int)> m_pause;

  QPushButton* m_cancel = nullptr;
  QProgressBar* m_bar = nullptr;
  QLabel* m_count = nullptr;
  QLabel* m_text = nullptr;
  QTimer* m_timer = nullptr;
};
