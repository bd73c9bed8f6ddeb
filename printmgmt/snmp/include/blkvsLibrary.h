// Optional use of the scan-mailbox library qvkvs12: loaded on demand, its
// entry points bound into the variables below, unloaded again.  The
// variables are valid only between a successful load() and the next unload().
#pragma once

#include <blkvs_export.h>

namespace NBrightlineSDK::NKvsLibrary {

struct KVSIMGINFO;

extern "C" {
typedef long (*PFN_KvsInitialize)(char*);
typedef void (*PFN_KvsEnd)();
typedef long (*PFN_KvsOpen)();
typedef long (*PFN_KvsClose)();
typedef long (*PFN_KvsDeviceList)(void**, unsigned long*);
typedef long (*PFN_KvsBoxList)(char*, void**, unsigned long*);
typedef long (*PFN_KvsDocList)(char*, long, void**, unsigned long*);
typedef long (*PFN_KvsGetTiffFile)(char*, long, long, char*);
typedef long (*PFN_KvsGetImgFile)(char*, long, long, long, char*, KVSIMGINFO*);
typedef long (*PFN_KvsDocDelete)(char*, long, long);
typedef long (*PFN_KvsCancel)();
typedef long (*PFN_KvsSetDiskPath)(char*);
typedef long (*PFN_KvsSetPassword)(char*);
typedef long (*PFN_KvsSetHostInfo)(void*, unsigned long);
typedef long (*PFN_KvsSetOption)(unsigned long, unsigned long);
typedef long (*PFN_KvsGetOptions)(unsigned long, unsigned long*);
typedef long (*PFN_KvsInqLocal)(int*, char*, long, long, long);
typedef long (*PFN_KvsDelLocal)(char*, long, long);
typedef long (*PFN_KvsGetDeviceName)(char*, char*, long);
typedef long (*PFN_KvsGetProductName)(char*, char*, long);
typedef long (*PFN_KvsIsLocalNetworkDevice)(char*, int*);
typedef long (*PFN_KvsGetDeviceType)(char*, int*);
typedef long (*PFN_KvsSetHostsFile)(char*);
typedef long (*PFN_KvsGetDocDate)(char*, long, long, char*, long);
}

BLKVS_EXPORT extern PFN_KvsInitialize KvsInitialize;
BLKVS_EXPORT extern PFN_KvsEnd KvsEnd;
BLKVS_EXPORT extern PFN_KvsOpen KvsOpen;
BLKVS_EXPORT extern PFN_KvsClose KvsClose;
BLKVS_EXPORT extern PFN_KvsDeviceList KvsDeviceList;
BLKVS_EXPORT extern PFN_KvsBoxList KvsBoxList;
BLKVS_EXPORT extern PFN_KvsDocList KvsDocList;
BLKVS_EXPORT extern PFN_KvsGetTiffFile KvsGetTiffFile;
BLKVS_EXPORT extern PFN_KvsGetImgFile KvsGetImgFile;
BLKVS_EXPORT extern PFN_KvsDocDelete KvsDocDelete;
BLKVS_EXPORT extern PFN_KvsCancel KvsCancel;
BLKVS_EXPORT extern PFN_KvsSetDiskPath KvsSetDiskPath;
BLKVS_EXPORT extern PFN_KvsSetPassword KvsSetPassword;
BLKVS_EXPORT extern PFN_KvsSetHostInfo KvsSetHostInfo;
BLKVS_EXPORT extern PFN_KvsSetOption KvsSetOption;
BLKVS_EXPORT extern PFN_KvsGetOptions KvsGetOptions;
BLKVS_EXPORT extern PFN_KvsInqLocal KvsInqLocal;
BLKVS_EXPORT extern PFN_KvsDelLocal KvsDelLocal;
BLKVS_EXPORT extern PFN_KvsGetDeviceName KvsGetDeviceName;
BLKVS_EXPORT extern PFN_KvsGetProductName KvsGetProductName;
BLKVS_EXPORT extern PFN_KvsIsLocalNetworkDevice KvsIsLocalNetworkDevice;
BLKVS_EXPORT extern PFN_KvsGetDeviceType KvsGetDeviceType;
BLKVS_EXPORT extern PFN_KvsSetHostsFile KvsSetHostsFile;
BLKVS_EXPORT extern PFN_KvsGetDocDate KvsGetDocDate;

// Loads the library from the product's library folder and binds every
// entry point; false (and nothing loaded) when it or one entry is missing.
BLKVS_EXPORT bool load();
// False after unloading a loaded library; true when none was loaded.
BLKVS_EXPORT bool unload();
// The installed scan driver's version text (asked again while empty).
BLKVS_EXPORT const char* get_product_version();

}  // namespace NBrightlineSDK::NKvsLibrary
