// Capability adapter: the editor's single entry to the capability plug-ins.
//
// TLA_Init reads the model map (editor/schema/model-map.xml beside this
// library), loads the plug-ins it needs and, for a device, selects its model.
// The queries answer for the models currently selected; TLA_Update merges
// their capability tables into the exported tables below, and the status
// calls save and restore a selection together with its tables.
//
// Everything is called from one thread; there are no locks.
#pragma once

#include <tldev_table_catalog.h>
#include <tldevadapter_export.h>
#include <tldevbase.h>

#include <cstdint>
#include <string>

// Results of the adapter's functions.
enum TLAResult : int {
  TLA_OK = 0,
  TLA_FAILED = 1,
  TLA_NO_MEMORY = 2,
  TLA_INVALID_ARGUMENT = 9,  // an index outside the model list, or a model without plug-in
  TLA_PLUGIN_FAILED = 11,
};

// Device classes reported by TLA_GetDeviceInfo.
enum TLADeviceClass : int { TLA_CLASS_OTHER = 0, TLA_CLASS_R_MODEL = 1, TLA_CLASS_S_MODEL = 2 };

// Bit of a TLA_IsSupportedFunc request: answer 1 when any selected model
// supports the request (clear: only when every one does).
constexpr int TLA_ANY_MODEL = 0x10000;

// One model of the model map; every text and array is owned by the record
// and released by TLA_FreeDeviceInfo.
struct TLADeviceInfo {
  int deviceClass;     // TLADeviceClass
  char* name;
  char* version;
  int poolService;
  int oidCount;
  char** oids;         // oidCount entries, then null
  char** versions;     // the version of each sysObjectID, then null
};

struct TLASnapshot;

// A saved selection: a shared reference count and the snapshot it keeps.
struct TLAStatus {
  int* refCount;
  TLASnapshot* snapshot;
};

// Element operations of one row kind of the capability tables.
struct TLAElementOps {
  void* (*ElementAt)(void* table, int index);
  void (*Copy)(void* destination, const void* source);
  void (*Merge)(void* accumulated, const void* other);
  int (*Equal)(const void* a, const void* b);
  void* (*Allocate)(int rows);
  void (*Release)(void* table, int rows);
};

// One table of a loaded plug-in: rows, row count and the row operations.
struct TLATableSlot {
  void* rows;
  std::int32_t count;
  const TLAElementOps* ops;
};

struct TLAModelEntry;

// Entry points of a per-model capability plug-in.
using TLAGetSupportedValueFn = int (*)(const char* device);
using TLAGetSupportedServiceFn = int (*)(std::intptr_t argument);
using TLAIsAvailableAct4SelfItemFn = int (*)(int kind, TLE_item_t parent, int op,
                                             const char* device);
using TLAIsAvailableAct4NextItemFn = int (*)(TLE_item_t first, int kind, TLE_item_t other,
                                             int op, const char* device);
using TLAIsSupportedFuncFn = int (*)(int request, std::intptr_t argument);

// A loaded per-model capability plug-in and the tables it published.
class TLDEVADAPTER_EXPORT TLADevicePlugin {
 public:
  TLAGetSupportedValueFn GetSupportedValue = nullptr;
  TLAGetSupportedServiceFn GetSupportedService = nullptr;
  TLAIsAvailableAct4SelfItemFn IsAvailableAct4SelfItem = nullptr;
  TLAIsAvailableAct4NextItemFn IsAvailableAct4NextItem = nullptr;
  TLAIsSupportedFuncFn IsSupportedFunc = nullptr;
  TLATableSlot tables[TLDEV_TABLE_COUNT] = {};
  TLAModelEntry* model = nullptr;
  std::string fileName;
  void* module = nullptr;

  // Frees the module when one is held and clears the handle.
  void TLA_Term();
};

extern "C" {

// Reads the model map and loads the plug-ins: for DEVICE (a sysObjectID) the
// one model that matches it, selected and merged; without a device (null or
// empty) every model is listed and only pool-service models are loaded.
// TLA_OK, TLA_FAILED (map unreadable, no model) or TLA_PLUGIN_FAILED.
TLDEVADAPTER_EXPORT int TLA_Init(const char* device);
// Releases everything TLA_Init built.
TLDEVADAPTER_EXPORT void TLA_Term();
TLDEVADAPTER_EXPORT int TLA_GetDeviceCount();
// Fills INFO for model INDEX, or only its version (the lowest of all models)
// for -1.  TLA_INVALID_ARGUMENT for any other index; TLA_NO_MEMORY leaves
// nothing allocated.
TLDEVADAPTER_EXPORT int TLA_GetDeviceInfo(int index, TLADeviceInfo* info);
TLDEVADAPTER_EXPORT void TLA_FreeDeviceInfo(TLADeviceInfo* info);
// Index of the model with exactly OID, else (FIGURES > 0) of the model with
// the highest version whose sysObjectID agrees over FIGURES components; -1.
TLDEVADAPTER_EXPORT int TLA_FindDevice(const char* oid, int figures);
// Sets the selected flag of model INDEX (-1: every model).  A model whose
// plug-in is not loaded stays unselected and the answer is
// TLA_INVALID_ARGUMENT, as for an index outside the list.
TLDEVADAPTER_EXPORT int TLA_SelectDevice(int index, int value);
// 1 when every selected model supports document VERSION.
TLDEVADAPTER_EXPORT int TLA_IsSupportedVersion(const char* version);
// The first model's version when ARGUMENT is a device text, else the lowest
// version of the selected models; null when there is none.
TLDEVADAPTER_EXPORT const char* TLA_GetSupportedVersion(const char* argument);
// The services every selected model offers (0 with none selected).
TLDEVADAPTER_EXPORT int TLA_GetSupportedService(std::intptr_t argument);
// Whether every selected model allows operation OP on an item of KIND.
TLDEVADAPTER_EXPORT int TLA_IsAvailableAct4SelfItem(int kind, TLE_item_t parent, int op,
                                                    const char* device);
// Whether every selected model allows an item of kind OTHER after KIND.
TLDEVADAPTER_EXPORT int TLA_IsAvailableAct4NextItem(TLE_item_t first, int kind,
                                                    TLE_item_t other, int op,
                                                    const char* device);
// Whether the selected models support an editor function (all of them, or
// any one when the request carries TLA_ANY_MODEL).
TLDEVADAPTER_EXPORT int TLA_IsSupportedFunc(int request, std::intptr_t argument);
// True for the sysObjectID shared by the first generation of devices.
TLDEVADAPTER_EXPORT bool IsDMPQCommonDevice(const char* oid);

// Rebuilds the merged tables for the current selection: TLA_OK, or
// TLA_NO_MEMORY with the previous selection and tables in force again.
TLDEVADAPTER_EXPORT int TLA_Update();
// Saves the current selection with its tables (also before any update).
TLDEVADAPTER_EXPORT void TLA_GetStatus(TLAStatus* out);
// Returns to a saved selection and its tables.
TLDEVADAPTER_EXPORT void TLA_SetStatus(TLAStatus* in);
// Releases a saved selection and clears the handle.
TLDEVADAPTER_EXPORT void TLA_FreeStatus(TLAStatus* status);

// The merged tables of the selected models: NAME points to the first row and
// SIZEOF_NAME holds the row count (null and 0 until the first update).
#define TLDEV_DECLARE_MERGED_TABLE(index, NAME, Row, kind) \
  TLDEVADAPTER_EXPORT extern Row* NAME;                      \
  TLDEVADAPTER_EXPORT extern std::int32_t SIZEOF_##NAME;
TLDEV_TABLES(TLDEV_DECLARE_MERGED_TABLE)
#undef TLDEV_DECLARE_MERGED_TABLE

}  // extern "C"
