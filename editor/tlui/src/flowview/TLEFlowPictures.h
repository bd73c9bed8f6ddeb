// Pictures of the flow and the palette from the resource chain.
#pragma once

#include <QPixmap>

// Picture ID of the editor's resources as a pixmap (null when missing).
QPixmap TLELoadFlowBitmap(unsigned id);
QPixmap TLELoadServiceIcon(unsigned id);
// Drag icon of a flow kind (0: none).
unsigned TLEDragIconOfKind(int kind);
