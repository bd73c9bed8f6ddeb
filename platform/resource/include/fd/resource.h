// Resource modules: string tables by number, each in a shared library of its
// own (built with fd_resource_module) and loaded at run time from a folder.
// A module that is absent or not a resource module, and a number a module
// does not hold, are failures the caller decides about.
#pragma once

#include <fd_resource_export.h>

#include <fd/dynlib.h>

#include <string>

namespace fd::resource {

using Handle = fd::dynlib::Handle;

// Loads the resource module NAME ("TLCoreRc.dll", "tluires") from FOLDER;
// null (and *ERROR filled) when it cannot be loaded.
FD_RESOURCE_EXPORT Handle load(const std::string& folder, const std::string& name,
                               std::string* error = nullptr);

// Loads NAME from the folder of the module that contains ADDRESS (pass the
// address of any function of the calling library).
FD_RESOURCE_EXPORT Handle load_beside(const void* address, const std::string& name,
                                      std::string* error = nullptr);

FD_RESOURCE_EXPORT void free(Handle module);

// The string ID of MODULE into OUT; false (OUT unchanged) when MODULE is null
// or holds no such string.
FD_RESOURCE_EXPORT bool load_string(Handle module, unsigned id, std::string& out);

// The same into BUFFER of SIZE bytes, zero-terminated and cut at a character
// boundary when too long.  Answers the bytes copied, 0 when the string is
// missing (BUFFER then holds an empty text when SIZE > 0).
FD_RESOURCE_EXPORT int load_string(Handle module, unsigned id, char* buffer, int size);

// Pictures by number.  A module's table may name image files (any format Qt
// reads: PNG, XPM, ...) beside its strings, one a line:
//   icon <number> <file>     bitmap <number> <file>     cursor <number> <file>
// (the file relative to the table).  Each kind has numbers of its own, as
// icons, bitmaps and cursors of a Windows resource script do.
enum class Picture : unsigned { kIcon = 1, kBitmap = 2, kCursor = 3 };

// The bytes of picture ID of KIND in MODULE; false (OUT unchanged) when the
// module is null or has no such picture.  Turn them into an image with
// QPixmap::loadFromData.
FD_RESOURCE_EXPORT bool load_picture(Handle module, Picture kind, unsigned id, std::string& out);

// The resource chain: the modules a program consults, newest first, when it
// asks for a string or picture without naming a module (a module adds itself
// through its AddResourceChainSelf export).  The chain does not own the
// modules: whoever loaded one removes it before freeing it.
FD_RESOURCE_EXPORT void chain_add(Handle module);
FD_RESOURCE_EXPORT void chain_remove(Handle module);
FD_RESOURCE_EXPORT bool chain_load_string(unsigned id, std::string& out);
FD_RESOURCE_EXPORT bool chain_load_picture(Picture kind, unsigned id, std::string& out);

}  // namespace fd::resource
