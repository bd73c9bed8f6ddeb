// Session steps shared by the entry points only.
#pragma once

void TLESetEmbedded(bool embedded);
void TLEStopLogging();
