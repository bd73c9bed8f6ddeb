/*
 * Hands both calls straight to the held QSessionManager, adding no checks or state.
 */
#include "frame/SessionRequest.h"

#include <QSessionManager>

namespace tleframe {

bool ToolkitSessionRequest::allowsInteraction() { return m_manager.allowsInteraction(); }

void ToolkitSessionRequest::cancel() { m_manager.cancel(); }

}  // namespace tleframe
