// The editor's main window: toolbar, status bar, the palette and the flow
// side by side, and the pane bar with the two attribute pages on the right.
// It opens the document and decides the target models (TLETargetModels),
// routes commands (the flow view's first), keeps the status bar, the pane
// bar's caption and the palette in step with the selected flow item, saves
// within 200 000 bytes (into the caller's buffer when embedded, else onto the
// job-template file, replaced atomically) and sets the session's result: 0
// after a save, 20 for a close without one.  Its size and pane widths are
// kept under the installed editor's registry key.
#pragma once

#include <tlui_export.h>

#include "TLEFrameIf.h"
#include "TLETargetModels.h"

#include <fd/work_holder.h>

#include <QMainWindow>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class TLEFlowView;
class TLEItemView;
class TLETabControlBar;
class TLEAttributeView;
class TLEDetailAttributeView;
class TLESetupWizard;
namespace TLCore {
class TLDirectionsDocument;
}

// Command numbers of the frame's menu and toolbar.
enum TLEFrameCommand : unsigned {
  TLE_CMD_SAVE = 32790,
  TLE_CMD_EXIT = 32791,
  TLE_CMD_PROPERTIES = 32792,
  TLE_CMD_HELP = 32793,
  TLE_CMD_PANE_BAR = 32814,
  TLE_CMD_ABOUT = 32830,
  TLE_CMD_INFORMATION = 32831,
  TLE_CMD_CHOOSE_MODELS = 32832,
};

// The largest document a save writes, in bytes.
constexpr std::size_t TLE_MAX_DOCUMENT_BYTES = 200000;

// Sizes kept under "<product key>\WindowSize".
struct TLEFrameLayout {
  int frameWidth = 640;
  int frameHeight = 400;
  int paletteWidth = 100;
  // Dock sizes top, bottom, left, right (the right one is the pane bar's).
  int dockSizes[4] = {125, 125, 225, 225};
};

class TLUI_EXPORT TLEFrame : public QMainWindow, public TLEFrameIf, public fd::ui::WorkHolder {
 public:
  // Creates the window with its bars and panes (not shown).
  TLEFrame();
  ~TLEFrame() override;

  // TLEFrameIf
  QWidget* Window() override { return this; }
  void SetReadOnly(bool read_only) override;
  void SetInstructionFilePath(const std::string& path) override { instruction_path_ = path; }
  void SetInstructionInfo(const TLEInstructionInfo& info) override;
  bool OpenDocument(const char* xml) override;
  void AfterOpen() override;
  void Close() override { close(); }
  bool IsServiceSupported(int editor_type) override;
  void LoadSupportedServices(const char* sysoid) override;
  void EnableServiceButtons(bool enable) override;
  void UpdateSelectionDisplay() override;
  void ClearSelectionDisplay() override;
  void ShowItemInViews(TLCore::TLServiceItem* item, int editor_type) override;
  bool GetInformationValues(std::vector<std::string>& list, std::string& first,
                            std::string& second) override;
  bool ApplyModelChoice() override;
  bool CheckFlow() override;
  TLCore::TLServiceItem* GetSelectedFlowItem(int* editor_type) override;
  bool IsAssociatedWith(const std::string& name, const std::string& by) override;

  // fd::ui::WorkHolder: the desktop session's end asks the question of the
  // close (string 1009) before the session manager ends the session, and
  // then closes the window with that answer.  A document saved here stays
  // open and is handed on by the close.
  bool holds_changes() const override;
  int ask_about_changes() override;
  void close_with_answer(int answer) override;
  void set_changes_dropped(bool dropped) override { changes_dropped_ = dropped; }

  // Commands: the flow view's first, then the frame's own.
  void OnCommand(unsigned command);
  bool IsCommandEnabled(unsigned command) const;
  QAction* CommandAction(unsigned command) const;
  void Save();
  // Validates and writes the document (the result becomes success); false
  // when it stays unsaved (a message has told why).
  bool SaveDocument();
  void Exit();
  void ChooseModels();
  void ShowInformation();
  // Before each save: header times, profile and target models.
  void StampHeader();

  TLEFlowView* FlowView() const { return flow_; }
  TLEItemView* ItemView() const { return palette_; }
  TLETabControlBar* PaneBar() const { return pane_; }
  TLEAttributeView* AttributePage() const { return attributes_; }
  TLEDetailAttributeView* DetailPage() const { return details_; }
  QSplitter* Splitter() const { return splitter_; }
  TLETargetModels& Targets() { return targets_; }
  const TLEServiceFlags& ServiceFlags() const { return flags_; }
  const TLEInstructionInfo& InstructionInfo() const { return info_; }
  TLCore::TLDirectionsDocument* Document() const { return document_; }
  const std::string& ProductKey() const { return product_key_; }
  const std::string& ProductVersion() const { return product_version_; }
  const TLEFrameLayout& Layout() const { return layout_; }
  const std::string& DocumentPath() const { return document_path_; }
  // The wizard of a new document, made by OpenDocument; tests answer it
  // through this hook (null: shown modally).
  using WizardRunner = int (*)(TLESetupWizard& wizard);
  static void SetWizardRunner(WizardRunner runner);

  // Where the new-document templates lie.
  static std::string TemplateFolder();
  // Template file of a wizard flow kind (empty for an unknown kind).
  static std::string TemplateFile(int kind);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void UpdateCommands();
  void RemoveMenuCommand(unsigned command, bool from_last);
  void FindProductKey();
  void SaveLayout();
  bool OpenDocumentFile(const std::string& path);
  bool OpenDocumentText(const char* xml);
  bool OpenNewDocument();
  bool WriteDocument();
  int OnPageChange();
  void ToggleFocus();
  void SendToPages(TLCore::TLServiceItem* item, int editor_type);

  TLEInstructionInfo info_;
  TLETargetModels targets_;
  TLEServiceFlags flags_;
  TLEFrameLayout layout_;
  bool read_only_ = false;
  std::string instruction_path_;
  std::string product_key_;
  std::string product_version_;
  std::string document_path_;
  TLCore::TLDirectionsDocument* document_ = nullptr;
  bool first_paint_ = true;
  bool close_confirmed_ = false;
  // The desktop session's end dropped every change (set_changes_dropped).
  bool changes_dropped_ = false;
  // ANSWER of the question about the change (string 1009), Yes taken as No
  // while the session's end has dropped every change.
  int AnswerUnderTheSessionEnd(int answer) const;
  // Information values (command 32831).
  std::string info_text_, info_first_, info_second_;
  bool info_used_ = false;
  bool info_present_ = false;

  QToolBar* toolbar_ = nullptr;
  QSplitter* splitter_ = nullptr;
  TLEItemView* palette_ = nullptr;
  TLEFlowView* flow_ = nullptr;
  TLETabControlBar* pane_ = nullptr;
  TLEAttributeView* attributes_ = nullptr;
  TLEDetailAttributeView* details_ = nullptr;
  std::vector<QMenu*> menus_;
  std::map<unsigned, QAction*> actions_;
};

// Makes the editor's frame (the session's default frame factory).
TLUI_EXPORT TLEFrameIf* TLEMakeEditorFrame();
