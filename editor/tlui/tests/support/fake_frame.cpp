/*
 * Takes the place of the editor's frame window so that the session can be run without a user. What
 * the session passes in for opening is kept in one shared script, which a test fills in beforehand
 * and reads afterwards.
 */
#include "fake_frame.h"

#include "TLESession.h"

#include <QTimer>

namespace {

class FakeFrame : public QWidget, public TLEFrameIf {
 public:
  FakeFrame() {
    // Closing deletes the frame, so whatever a test wants to read later must live in the script.
    setAttribute(Qt::WA_DeleteOnClose);
    ++fake_frame_script().frames_made;
  }
  QWidget* Window() override { return this; }
  void SetReadOnly(bool read_only) override {
    fake_frame_script().read_only = read_only;
    note("SetReadOnly");
  }
  void SetInstructionFilePath(const std::string& path) override {
    fake_frame_script().instruction_path = path;
    note("SetInstructionFilePath");
  }
  void SetInstructionInfo(const TLEInstructionInfo& info) override {
    fake_frame_script().info = info;
    note("SetInstructionInfo");
  }
  bool OpenDocument(const char* xml) override {
    auto& s = fake_frame_script();
    // Kept apart from the text, because a null pointer and an empty string both leave xml empty.
    s.opened_with_xml = xml != nullptr;
    s.xml = xml ? xml : "";
    // Sampled during the call, as the owner's state may have changed by the time the test can
    // look.
    if (s.owner) s.owner_was_disabled = !s.owner->isEnabled();
    note("OpenDocument");
    if (!s.open_succeeds) TLESetLastResult(TLE_INVALID_FILE_FORMAT);
    return s.open_succeeds;
  }
  void AfterOpen() override {
    note("AfterOpen");
    // The timer fires only once control is back in the event loop, so AfterOpen returns first. It
    // calls the widget's close() and not Close(), so "Close" is recorded only when the session
    // asks for it.
    QTimer::singleShot(0, this, [this] {
      TLESetLastResult(fake_frame_script().result_on_close);
      close();
    });
  }
  void Close() override {
    note("Close");
    close();
  }
  bool IsServiceSupported(int) override { return true; }
  void LoadSupportedServices(const char*) override {}
  void EnableServiceButtons(bool) override {}
  void UpdateSelectionDisplay() override {}
  void ClearSelectionDisplay() override {}
  void ShowItemInViews(TLCore::TLServiceItem*, int) override {}
  bool GetInformationValues(std::vector<std::string>&, std::string&, std::string&) override {
    return false;
  }
  bool ApplyModelChoice() override { return true; }
  bool CheckFlow() override { return true; }
  TLCore::TLServiceItem* GetSelectedFlowItem(int* type) override {
    if (type) *type = 0;
    return nullptr;
  }
  bool IsAssociatedWith(const std::string&, const std::string&) override { return false; }

 private:
  void note(const char* call) { fake_frame_script().calls.push_back(call); }
};

TLEFrameIf* make_fake_frame() { return new FakeFrame; }

}  // namespace

FakeFrameScript& fake_frame_script() {
  // Built on first use and kept for the whole process, so settings carry over from test to test
  // until they are reset.
  static FakeFrameScript script;
  return script;
}

void install_fake_frame(bool install) { TLESetFrameFactory(install ? &make_fake_frame : nullptr); }
