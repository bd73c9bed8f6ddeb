// Opaque picture handles of the service plug-in contract.
//
// A service or service target may hand the application an icon or a bitmap
// of its own; the framework never looks inside one, and the base classes
// answer null.  Each is a pointer to an incomplete type, so handles of the
// two kinds cannot be mixed up.
#pragma once

struct RVIconHandle;
struct RVBitmapHandle;

using HICON = RVIconHandle*;
using HBITMAP = RVBitmapHandle*;
