// Records and numbers shared by every part of the job-template editor: the
// instruction record of a session, the service flags and model choices of
// the frame, the syntax kinds with their record, and the window-message
// numbers the editor's windows exchange (delivered as Qt events through
// fd/ui.h).
#pragma once

#include <tlui_export.h>

#include <fd/ui.h>

#include <list>
#include <string>
#include <vector>

// One model entry of an instruction file: a series name and its sysObjectIDs.
struct TLEModelEntry {
  std::string seriesName;
  std::vector<std::string> machineOids;
  bool operator==(const TLEModelEntry&) const = default;
};

// What a session edits: the job-template file and the models it targets.
struct TLEInstructionInfo {
  std::string InstructionFile;
  int InstructionFileID = 0;
  std::string MachineOID;
  std::vector<std::string> TargetModelList;
  std::vector<TLEModelEntry> ModelList;
  std::string associationName;
  std::string associatedBy;
  int BoxIdentifier = 0;
  std::string BoxName;
  // How many sysObjectID components identify a model.
  int EffectiveNumberOfTrees = 15;
  bool operator==(const TLEInstructionInfo&) const = default;
};

// Which services the selected device models offer: 1 offered, -1 not offered
// or not known yet.  All -1 after construction.
struct TLEServiceFlags {
  int scan = -1;
  int boxRetrieval = -1;  // editor service types 2 and 3
  int boxStorage = -1;    // editor service type 4
  int fileTransfer = -1;
  int internetFax = -1;
  int fax = -1;
  int externalService = -1;
  int print = -1;
  int mail = -1;
  bool operator==(const TLEServiceFlags&) const = default;
};

// One device model the session may target.
struct TLEModelChoice {
  int modelIndex = -1;  // in the capability adapter's model map; -1 unknown
  bool selected = false;
  std::string seriesName;
  std::string version;
  bool firstGeneration = false;  // its first sysObjectID is the first generation's
  std::vector<std::string> machineOids;
  bool operator==(const TLEModelChoice&) const = default;
};
using TLEModelChoiceList = std::vector<TLEModelChoice>;

// Syntax kinds of an attribute's operator input, one bit each.
enum TLE_syntax_t : int {
  TLE_SYNTAX_NONE = 0,
  TLE_SYNTAX_KEYWORD_CHOICE = 1,
  TLE_SYNTAX_TEXT = 2,
  TLE_SYNTAX_TEXT_CHOICE = 4,
  TLE_SYNTAX_NUMBER = 8,
  TLE_SYNTAX_NUMBER_CHOICE = 16,
  TLE_SYNTAX_PASSWORD = 32,
  TLE_SYNTAX_DESTINATION = 64,
  TLE_SYNTAX_MEDIUM_SIZE = 128,
  TLE_SYNTAX_BOOLEAN_CHOICE = 512,
  TLE_SYNTAX_SECURITY_CHOICE = 1024,
};

// The settings of one operator input as the setting pages edit them.
struct TLESyntaxInfo {
  TLE_syntax_t kind = TLE_SYNTAX_NONE;
  int defaultKeyword = 0;
  int min = 0;
  int max = 0;
  int lower = 0;
  int upper = 0;
  std::string unitName;
  std::string label;
  std::string defaultText;
  int defaultNumber = 0;
  std::list<int> values;
  std::list<int> offeredValues;
  std::list<std::string> texts;
  bool operator==(const TLESyntaxInfo&) const = default;
};

// Window messages between the editor's windows (fd::ui::post_message /
// send_message).
constexpr unsigned WM_TLE_REFRESH = fd::ui::kUserMessage + 8;       // a view refreshes itself
constexpr unsigned WM_TLE_SHOWITEM = fd::ui::kUserMessage + 9;      // (item or document, kind)
constexpr unsigned WM_TLE_CANLEAVEPAGE = fd::ui::kUserMessage + 10; // non-zero: page may be left
constexpr unsigned WM_TLE_PAGECHANGE = fd::ui::kUserMessage + 20;   // pane bar page change
// Command the frame handles to refresh the selection display.
constexpr unsigned TLE_CMD_UPDATE_SELECTION = 32700;
