// CRVDeviceSpecifyResult, the status window of the devices left without a
// device type (window 306, "<service> - Status"): after an import
// in which the user cancelled the device-type question for some devices,
// lists those devices (their settings were not imported), one a line.
#pragma once

#include <qvstd/CQVString.h>

#include <QDialog>

#include <vector>

class QTextEdit;

class CRVDeviceSpecifyResult : public QDialog {
 public:
  static constexpr int kTemplate = 306;

  explicit CRVDeviceSpecifyResult(QWidget* parent = nullptr);
  // The caption becomes "<SERVICE_NAME> - Status"; LINES are copied.
  void SetResult(const qvstd::CQVString& service_name, const std::vector<qvstd::CQVString>& lines);
  void OnInitDialog();
  int DoModal();

  const qvstd::CQVString& GetCaption() const { return m_caption; }

 private:
  qvstd::CQVString m_caption;
  std::vector<qvstd::CQVString> m_lines;
  QTextEdit* m_list = nullptr;  // 1163
};
