// A frame for tests of the entry points: records what the session hands it,
// answers OpenDocument as told, and after opening closes itself on the next
// turn of the event loop with the result a user's save (0) or plain close
// (20) would store.
#pragma once

#include "TLEFrameIf.h"

#include <QWidget>

#include <string>
#include <vector>

struct FakeFrameScript {
  bool open_succeeds = true;
  int result_on_close = 0;
  // What the last frame saw.
  bool read_only = false;
  std::string instruction_path;
  TLEInstructionInfo info;
  bool opened_with_xml = false;
  std::string xml;
  std::vector<std::string> calls;
  bool owner_was_disabled = false;
  QWidget* owner = nullptr;
  int frames_made = 0;
};

// The script the fake frames follow; reset it in each test.
FakeFrameScript& fake_frame_script();
// Registers the fake as the session's frame factory (null: none).
void install_fake_frame(bool install = true);
