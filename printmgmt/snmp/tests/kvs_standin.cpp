// A stand-in for the scan-mailbox library: every entry point answers 0.
// Built a second time without KvsGetDocDate, to show an incomplete library.
extern "C" {
#define KVS_ENTRY(name) __attribute__((visibility("default"))) long name() { return 0; }
KVS_ENTRY(KvsInitialize)
KVS_ENTRY(KvsEnd)
KVS_ENTRY(KvsOpen)
KVS_ENTRY(KvsClose)
KVS_ENTRY(KvsDeviceList)
KVS_ENTRY(KvsBoxList)
KVS_ENTRY(KvsDocList)
KVS_ENTRY(KvsGetTiffFile)
KVS_ENTRY(KvsGetImgFile)
KVS_ENTRY(KvsDocDelete)
KVS_ENTRY(KvsCancel)
KVS_ENTRY(KvsSetDiskPath)
KVS_ENTRY(KvsSetPassword)
KVS_ENTRY(KvsSetHostInfo)
KVS_ENTRY(KvsSetOption)
KVS_ENTRY(KvsGetOptions)
KVS_ENTRY(KvsInqLocal)
KVS_ENTRY(KvsDelLocal)
KVS_ENTRY(KvsGetDeviceName)
KVS_ENTRY(KvsGetProductName)
KVS_ENTRY(KvsIsLocalNetworkDevice)
KVS_ENTRY(KvsGetDeviceType)
KVS_ENTRY(KvsSetHostsFile)
#ifndef KVS_STANDIN_PARTIAL
KVS_ENTRY(KvsGetDocDate)
#endif
__attribute__((visibility("default"))) long KvsOpenCount() { return 0; }
}
