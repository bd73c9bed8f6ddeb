// The desktop session manager's save request as the main window sees it:
// the few calls its answer makes of the toolkit's session manager, behind an
// interface of the program's own (the toolkit offers no way to make such a
// request, and a test records what the answer asked for).
#pragma once

#include <string>
#include <vector>

class QSessionManager;

namespace tleframe {

class SessionRequest {
 public:
  virtual ~SessionRequest() = default;
  // True when the program may ask the user now; the session manager may
  // first make it wait for its turn.  False at a request without
  // interaction, or when the session manager refuses it.
  virtual bool allowsInteraction() = 0;
  // The session's end is cancelled: the session goes on.  At a save request
  // the session goes on after anyway (a checkpoint), the session manager
  // learns that the save failed.
  virtual void cancel() = 0;
};

// The toolkit's session manager during its commitDataRequest.
class ToolkitSessionRequest final : public SessionRequest {
 public:
  explicit ToolkitSessionRequest(QSessionManager& manager) : m_manager(manager) {}
  bool allowsInteraction() override;
  void cancel() override;

 private:
  QSessionManager& m_manager;
};

// A request for tests: it allows the interaction or not and records the
// calls ("allowsInteraction", "cancel") in their order.
class RecordingSessionRequest final : public SessionRequest {
 public:
  explicit RecordingSessionRequest(bool interaction) : m_interaction(interaction) {}
  bool allowsInteraction() override {
    calls.push_back("allowsInteraction");
    return m_interaction;
  }
  void cancel() override { calls.push_back("cancel"); }
  bool cancelled() const {
    for (const std::string& call : calls)
      if (call == "cancel") return true;
    return false;
  }

  std::vector<std::string> calls;

 private:
  bool m_interaction;
};

}  // namespace tleframe
