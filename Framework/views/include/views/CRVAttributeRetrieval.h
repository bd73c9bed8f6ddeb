// "Get Attributes from Device" from either pane: asks whether to read this
// service's attributes or every service's, warns about passwords older
// devices cannot give back, reads the devices on the progress dialog of the
// device operations, reports the outcome and tells the tree manager which
// devices were refreshed.
#pragma once

#include <qvstd/CQVString.h>

#include <functional>
#include <string>
#include <vector>

class CRVServiceTargetList;
class IRVService;
class IRVServiceTarget;
class QWidget;

class CRVAttributeRetrieval {
 public:
  // What the read of every service gives back.
  struct ReadResult {
    std::vector<IRVServiceTarget*> failed;
    std::vector<IRVServiceTarget*> read;
    std::vector<IRVServiceTarget*> skipped;  // the user stopped the run
  };
  using Reader = std::function<ReadResult(CRVServiceTargetList& targets)>;
  using TargetText = std::function<std::string(IRVServiceTarget*)>;

  CRVAttributeRetrieval();

  void SetOwner(QWidget* owner) { m_owner = owner; }
  // The read, the device text of a target, the path of its attribute map
  // and its name in reports; by default the device operations' progress
  // dialog and the common service target's own answers.  Tests replace them.
  void SetReader(Reader reader) { m_reader = std::move(reader); }
  void SetDeviceText(TargetText text) { m_deviceText = std::move(text); }
  void SetMapPath(TargetText path) { m_mapPath = std::move(path); }
  void SetTargetName(TargetText name) { m_targetName = std::move(name); }

  // 0, -1 for a null service or list, -19 when the user declines, or the
  // code of a failing service call.
  int GetAttributes(IRVService* service, CRVServiceTargetList* targets);
  // One line ("\r\n"-ended) per distinct device text of the targets older
  // than 6.2; the number of lines.
  int ListOldVersionDevices(const CRVServiceTargetList& targets, qvstd::CQVString& text);

 private:
  int GetFromAllServices(IRVService* service, CRVServiceTargetList* targets);
  void Report(const std::vector<IRVServiceTarget*>& failed, const std::vector<IRVServiceTarget*>& skipped);
  std::string ReportLine(IRVServiceTarget* target);

  QWidget* m_owner = nullptr;
  Reader m_reader;
  TargetText m_deviceText;
  TargetText m_mapPath;
  TargetText m_targetName;
};
