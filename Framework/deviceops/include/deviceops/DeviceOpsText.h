// What the device search and the device dialogs share: their string
// numbers, the text helpers, and the dialogs of the progress and report
// pieces they open (the attribute question, the attribute-reading progress
// run, the duplicate and refusal lists, the added-device list, the result
// report).
#pragma once

#include <qvstd/CQVString.h>

#include <functional>
#include <initializer_list>
#include <vector>

class CRVProgressBar;
class CRVSearchMethodMgr;
class CRVServiceTargetAddAttrDeviceDlg;
class IRVService;
struct CRVSearchAddJob;

namespace deviceops {

// String numbers of the program's string table.
enum : unsigned {
  kCannotAdd = 61454,                 // "The device cannot be added."
  kCannotAddNamed = 61458,            // "Cannot add the device \"%s\"."
  kDeviceNotFound = 61462,
  kNoNewDevice = 61463,
  kAlreadyInService = 61464,
  kOtherDeviceType = 61465,
  kIdentityNotSupported = 61499,
  kIdentityNotChanged = 61544,        // "Device settings cannot be configured.  " (shared)
  kColumnDeviceType = 61545,
  kColumnAddress = 61546,
  kColumnName = 61547,
  kColumnLocation = 61548,
  kAttributesNotRead = 61552,
  kHeldByOtherService = 61565,
  kDeviceAdded = 61577,
  kAddressInService = 61583,
  kAddressOtherType = 61584,
  kTypeChangeRefused = 61592,
  kTypeChangeSettings = 61593,
  kIdentityCaption = 61594,
  kServiceWord = 61599,               // "Service"
  kAttributeFailureLine = 61603,      // "%s%s : %s : %s\n\n\n"
  kAttributeFailureHeading = 62024,
  kAttributeFailureDetails = 62026,
  kAddDeviceCaption = 62031,
  kProgramTitle = 61488,
};

// The text of string ID (empty when missing).
qvstd::CQVString Text(unsigned id);
// PATTERN with each "%s" replaced by the next of ARGS (a missing one by
// nothing); the arguments are never read as patterns.
qvstd::CQVString Format(const qvstd::CQVString& pattern, std::initializer_list<qvstd::CQVString> args);
qvstd::CQVString Format(const qvstd::CQVString& pattern, const std::vector<qvstd::CQVString>& args);

// The question before adding with attribute reading: fd::ui::IDOK (read the
// attributes), IDNO (add without) or IDCANCEL.
int AskAttributeReading();
// The attribute-reading progress run of the search engine ENGINE over JOBS:
// 0, -25 (some device added without its attributes) or -1.
long RunSearchProgress(CRVSearchMethodMgr* engine, const std::vector<CRVSearchAddJob>& jobs);
// The attribute-reading progress run of the "Add Device" dialog OWNER for
// the managed target ID and SERVICES (the active one at ACTIVE, handled
// first), the device named by TYPE_NAME and ADDRESS: 0, -25 or -1.
long RunAddProgress(CRVServiceTargetAddAttrDeviceDlg* owner, const qvstd::CQVString& id,
                    const qvstd::CQVString& type_name, const qvstd::CQVString& address,
                    const std::vector<IRVService*>& services, int active);
// PREPARE (none by default) is called with every progress dialog of the two
// runs above once its jobs are queued, just before it is shown; tests
// shorten its pause between pairs and picture it there.
void SetProgressPreparer(std::function<void(CRVProgressBar&)> prepare);
// The duplicate list (MODE 0) or the list of refusing services (MODE 1).
void ShowDuplicateList(int mode, const std::vector<qvstd::CQVString>& texts);
// The list of added devices, one "<type> : <address>" line each.
void ShowAddedDevices(const std::vector<qvstd::CQVString>& lines);
// The result report with CAPTION, HEADING and DETAILS.
void ShowReport(const qvstd::CQVString& caption, const qvstd::CQVString& heading, const qvstd::CQVString& details);

}  // namespace deviceops
