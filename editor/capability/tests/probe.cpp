// Command-line probe of the capability adapter with the installed model map:
// prints the model chosen for each known sysObjectID and for unknown ones,
// the merged tables of both models and availability answers.
//   tldevprobe [sysObjectID...]
#include "tldevadapter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Prints nothing for an index the adapter refuses. The info is released only after a successful
// call and after its strings have been printed.
void PrintModel(int index) {
  TLADeviceInfo info{};
  if (TLA_GetDeviceInfo(index, &info) != TLA_OK) return;
  std::printf("  model %d: %s, class %d, version %s, pool %d, %d sysObjectIDs\n", index,
              info.name, info.deviceClass, info.version, info.poolService, info.oidCount);
  TLA_FreeDeviceInfo(&info);
}

// TLA_Term follows a failed TLA_Init too, so each device starts from an ended adapter. A device
// leaves one matching model, hence index 0.
void ProbeDevice(const std::string& oid) {
  const int result = TLA_Init(oid.c_str());
  std::printf("TLA_Init(%s) = %d", oid.c_str(), result);
  if (result == TLA_OK) {
    std::printf(", services %d, %d scan rows, %d fax rows\n", TLA_GetSupportedService(0),
                SIZEOF_SCAN_ATTS_INFO, SIZEOF_FAX_ATTS_INFO);
    PrintModel(0);
  } else {
    std::printf(" (no model)\n");
  }
  TLA_Term();
}

void PrintMerged(const char* title) {
  std::printf("%s: services %d, version %s\n", title, TLA_GetSupportedService(0),
              TLA_GetSupportedVersion(nullptr) ? TLA_GetSupportedVersion(nullptr) : "(none)");
// TLDEV_TABLES applies this macro to its tables, so the listing follows that list without a second
// one to maintain. The name is used both as text and to form the SIZEOF_ name; Row and kind go
// unused.
#define TLDEV_PRINT_COUNT(index, NAME, Row, kind) \
  std::printf("  %2d %-38s %d rows\n", index, #NAME, SIZEOF_##NAME);
  TLDEV_TABLES(TLDEV_PRINT_COUNT)
#undef TLDEV_PRINT_COUNT
  for (int i = 0; i < SIZEOF_MAIL_ATTS_INFO; ++i) {
    const TLEAttsInfo& row = MAIL_ATTS_INFO[i];
    // An attribute may have no value list, and the loop below reads the first value before it
    // tests anything.
    if (row.values == nullptr) continue;
    std::printf("  MAIL_ATTS_INFO %d values:", row.attribute);
    for (const std::int32_t* v = row.values; *v != TLE_VALUES_END; ++v) std::printf(" %d", *v);
    std::printf("\n");
  }
}

void PrintPairs() {
  struct Pair { int kind; TLE_item_t first; TLE_item_t other; const char* text; };
  const Pair pairs[] = {
      {TLE_ITEM_SCAN, TLE_ITEM_SCAN, TLE_ITEM_PRINT, "print after scan"},
      {TLE_ITEM_SCAN, TLE_ITEM_SCAN, TLE_ITEM_SCAN, "scan after scan"},
      {TLE_ITEM_FAX, TLE_ITEM_SCAN, TLE_ITEM_MAIL, "mail after fax"},
      {TLE_ITEM_MAIL, TLE_ITEM_SCAN, TLE_ITEM_FILE_TRANSFER, "file transfer after mail"},
      {TLE_ITEM_BOX_OUT, TLE_ITEM_SCAN, TLE_ITEM_BOX_IN, "box after box"},
  };
  for (const Pair& p : pairs) {
    std::printf("  %-26s %d\n", p.text,
                TLA_IsAvailableAct4NextItem(p.first, p.kind, p.other, TLE_OP_APPEND, nullptr));
  }
}

}  // namespace

// Probes single devices first, then loads the map without a device so that several models can be
// selected and merged. After a change of selection TLA_Update has to run before the tables are
// read.
int main(int argc, char** argv) {
  std::vector<std::string> devices(argv + 1, argv + argc);
  if (devices.empty()) {
    devices = {"1.3.6.1.4.1.297.1.11.93.1.31.1.1.1", "1.3.6.1.4.1.297.1.11.93.1.31.2.1.1",
               "1.3.6.1.4.1.297.1.11.93.1.31.2.1.99",  // unknown: falls back to 14 components
               "1.3.6.1.4.1.297.1.11.93.1.31.9.1.1"};  // unknown model
  }
  for (const std::string& oid : devices) ProbeDevice(oid);

  if (TLA_Init("") != TLA_OK) return 1;
  std::printf("without device: %d models\n", TLA_GetDeviceCount());
  for (int i = 0; i < TLA_GetDeviceCount(); ++i) PrintModel(i);
  // Index -1 addresses all models at once, where 0 below addresses just the first.
  TLA_SelectDevice(-1, 1);
  if (TLA_Update() != TLA_OK) return 1;
  PrintMerged("both models selected");
  PrintPairs();
  // Saved while both models are selected, so that the later restore can be told apart from the
  // state with the second model alone.
  TLAStatus saved{};
  TLA_GetStatus(&saved);
  TLA_SelectDevice(0, 0);
  if (TLA_Update() != TLA_OK) return 1;
  std::printf("second model alone: %d fax rows\n", SIZEOF_FAX_ATTS_INFO);
  PrintPairs();
  // The restored state is printed without another TLA_Update. The saved copy is released only
  // after it has been put back.
  TLA_SetStatus(&saved);
  TLA_FreeStatus(&saved);
  std::printf("restored: %d fax rows, services %d\n", SIZEOF_FAX_ATTS_INFO,
              TLA_GetSupportedService(0));
  TLA_Term();
  return 0;
}
