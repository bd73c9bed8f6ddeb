// The capability adapter's process-wide state and its exported functions.
#include "tldevadapter.h"

#include "model_map.h"
#include "selection.h"
#include "table_ops.h"
#include "version_rule.h"

#include <fd/dynlib.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

extern "C" {
#define TLDEV_DEFINE_MERGED_TABLE(index, NAME, Row, kind) \
  Row* NAME = nullptr;                                    \
  std::int32_t SIZEOF_##NAME = 0;
TLDEV_TABLES(TLDEV_DEFINE_MERGED_TABLE)
#undef TLDEV_DEFINE_MERGED_TABLE
}

void TLADevicePlugin::TLA_Term() {
  if (module != nullptr) fd::dynlib::close(module);
  module = nullptr;
}

namespace {

constexpr const char* kModelMapPath = "/editor/schema/model-map.xml";
constexpr const char* kCommonDeviceOid = "1.3.6.1.4.1.297.1.11.93.1";
constexpr const char* kRModelClass = "r-model";
constexpr const char* kSModelClass = "s-model";
constexpr int kFaxServiceBit = 8;
constexpr int kRModelServices = 66;  // box and print only
constexpr int kFunctionDocumentVersion = 1;  // request that needs document version 3.0.1
constexpr const char* kFunctionDocumentVersionText = "3.0.1";

// Position in this array is the table number used throughout: the same index picks the plug-in's
// slot and the snapshot's rows, counts and ops. The entries hold the addresses of the exported
// variables, so writing through them changes what clients of the tables see.
std::array<tla::TableBinding, TLDEV_TABLE_COUNT> MakeBindings() {
  return {{
#define TLDEV_BIND_TABLE(index, NAME, Row, kind) \
  {#NAME, reinterpret_cast<void**>(&NAME), &SIZEOF_##NAME, tla::OpsFor(tla::kind)},
      TLDEV_TABLES(TLDEV_BIND_TABLE)
#undef TLDEV_BIND_TABLE
  }};
}

struct AdapterState {
  // Must not grow or be reordered once a plug-in is linked, because TLADevicePlugin::model and the
  // views point at its entries.
  std::vector<TLAModelEntry> models;
  std::list<TLADevicePlugin> plugins;  // stable addresses for the model links
  std::string device;
  tla::Selection selection{MakeBindings()};

  // The views point into the models and their plug-ins, so they are built anew for each call.
  // Their order is the model order in which snapshots store selection flags.
  std::vector<tla::ModelView> Views() {
    std::vector<tla::ModelView> views;
    views.reserve(models.size());
    for (TLAModelEntry& model : models) {
      views.push_back({&model.selected,
                       model.devicePlugin != nullptr ? model.devicePlugin->tables : nullptr});
    }
    return views;
  }

  // The selected models that can be asked: a model whose plug-in is not
  // loaded is never selected (TLA_SelectDevice refuses it).
  template <typename Fn>
  bool ForEachSelected(Fn fn) {
    // FN returns false to stop the walk, which then returns false too. With nothing selected the
    // result is true, so callers that ask whether all models agree answer yes for an empty
    // selection.
    for (TLAModelEntry& model : models) {
      if (model.selected != 0 && model.devicePlugin != nullptr) {
        if (!fn(model, *model.devicePlugin)) return false;
      }
    }
    return true;
  }

  // The exported tables are withdrawn before the modules close. Only the adapter's own reference
  // to the current snapshot is dropped, so a handle a client still holds keeps its rows.
  void Clear() {
    selection.Reset();
    for (TLADevicePlugin& plugin : plugins) plugin.TLA_Term();
    plugins.clear();
    models.clear();
    device.clear();
  }
};

AdapterState& State() {
  static AdapterState state;
  return state;
}

std::string AdapterFolder() { return fd::dynlib::module_folder(reinterpret_cast<const void*>(&TLA_Init)); }

// Accepts a bare file name only. Two dots in a row are refused anywhere, so "a..b" fails as well
// as "../a".
bool IsSafePluginName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

template <typename Fn>
bool Bind(void* module, const char* name, Fn& fn) {
  fn = fd::dynlib::function<Fn>(module, name);
  return fn != nullptr;
}

// Loads MODEL's plug-in from the adapter's folder, binds its entry points and
// the tables it publishes, and links it to the model.
int LoadPlugin(AdapterState& state, TLAModelEntry& model) {
  // The name comes from a data file: it may only name a file in our folder.
  if (!IsSafePluginName(model.plugin)) return TLA_PLUGIN_FAILED;
  void* module = fd::dynlib::open_in(AdapterFolder(), model.plugin);
  if (module == nullptr) return TLA_PLUGIN_FAILED;
  TLADevicePlugin plugin;
  plugin.module = module;
  plugin.fileName = model.plugin;
  // All five entry points are required. The module is not yet in state.plugins, where Clear would
  // find it, so a failure has to close it here.
  if (!Bind(module, "GetSupportedValue", plugin.GetSupportedValue) ||
      !Bind(module, "GetSupportedService", plugin.GetSupportedService) ||
      !Bind(module, "IsAvailableAct4SelfItem", plugin.IsAvailableAct4SelfItem) ||
      !Bind(module, "IsAvailableAct4NextItem", plugin.IsAvailableAct4NextItem) ||
      !Bind(module, "IsSupportedFunc", plugin.IsSupportedFunc)) {
    plugin.TLA_Term();
    return TLA_PLUGIN_FAILED;
  }
  // Runs before the table symbols are read, so the rows and counts taken below are those in place
  // after the plug-in has been told the device. The text is empty when TLA_Init got no device.
  plugin.GetSupportedValue(state.device.c_str());
  const std::array<tla::TableBinding, TLDEV_TABLE_COUNT> bindings = MakeBindings();
  for (int i = 0; i < TLDEV_TABLE_COUNT; ++i) {
    const std::string name = bindings[i].name;
    // The symbol is the plug-in's pointer variable, not the rows, hence the extra dereference
    // below. For a table named T the pair is PLG_T and PLG_SIZEOF_T.
    auto* rows = static_cast<void**>(fd::dynlib::symbol(module, ("PLG_" + name).c_str()));
    auto* count =
        static_cast<std::int32_t*>(fd::dynlib::symbol(module, ("PLG_SIZEOF_" + name).c_str()));
    TLATableSlot& slot = plugin.tables[i];
    slot.ops = bindings[i].ops;
    if (rows != nullptr && count != nullptr && *count > 0 && *rows != nullptr) {
      slot.rows = *rows;
      slot.count = *count;
    }
  }
  // Linked only after the move into the list, since the local object's address ends with this
  // function while list nodes stay put.
  state.plugins.push_back(std::move(plugin));
  state.plugins.back().model = &model;
  model.devicePlugin = &state.plugins.back();
  return TLA_OK;
}

bool ValidIndex(const AdapterState& state, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < state.models.size();
}

// Uses malloc'd memory to pair with std::free in TLA_FreeDeviceInfo, and throws so that
// TLA_GetDeviceInfo can undo a partial result in one place.
char* CopyText(const std::string& text) {
  char* copy = strdup(text.c_str());
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

// One extra zeroed entry ends the array: 2 entries take 3 pointers. As the rest starts null too, a
// half-filled array is also properly ended for TLA_FreeDeviceInfo.
char** NewTextArray(std::size_t entries) {
  auto** array = static_cast<char**>(std::calloc(entries + 1, sizeof(char*)));
  if (array == nullptr) throw std::bad_alloc();
  return array;
}

const TLAModelEntry* LowestVersion(const std::vector<const TLAModelEntry*>& models) {
  const TLAModelEntry* lowest = nullptr;
  for (const TLAModelEntry* model : models) {
    if (lowest == nullptr ||
        TLDevUtil::CompVersion(model->version.c_str(), lowest->version.c_str()) < 0) {
      lowest = model;
    }
  }
  return lowest;
}

}  // namespace

extern "C" {

// With a device, the single matching model is loaded, selected and merged, so its tables are ready
// on return. Without one, plug-ins are loaded just for the models with a pool service and nothing
// is selected: the client must call TLA_SelectDevice and TLA_Update before the tables hold rows.
int TLA_Init(const char* device) {
  AdapterState& state = State();
  state.Clear();
  const std::string folder = AdapterFolder();
  if (folder.empty()) return TLA_FAILED;
  const std::string oid = device != nullptr ? device : "";
  tla::MapElement root;
  if (!tla::LoadMapFile(folder + kModelMapPath, root)) return TLA_FAILED;
  if (!tla::ReadModelMap(root, oid, state.models)) return TLA_FAILED;
  state.device = oid;

  if (!oid.empty()) {
    const int loaded = LoadPlugin(state, state.models.front());
    if (loaded != TLA_OK) return loaded;
    TLA_SelectDevice(0, 1);
    return TLA_Update() == TLA_OK ? TLA_OK : TLA_FAILED;
  }
  for (TLAModelEntry& model : state.models) {
    if (model.poolService == 0) continue;
    const int loaded = LoadPlugin(state, model);
    if (loaded != TLA_OK) return loaded;
  }
  return TLA_OK;
}

void TLA_Term() { State().Clear(); }

int TLA_GetDeviceCount() { return static_cast<int>(State().models.size()); }

// Index -1 asks for the lowest version among all models and fills in nothing else. INFO is
// overwritten without being freed, so an earlier result must go through TLA_FreeDeviceInfo first.
int TLA_GetDeviceInfo(int index, TLADeviceInfo* info) {
  if (info == nullptr) return TLA_INVALID_ARGUMENT;
  *info = TLADeviceInfo{};
  AdapterState& state = State();
  if (index != -1 && !ValidIndex(state, index)) return TLA_INVALID_ARGUMENT;
  try {
    if (index == -1) {
      std::vector<const TLAModelEntry*> all;
      for (const TLAModelEntry& model : state.models) all.push_back(&model);
      if (const TLAModelEntry* lowest = LowestVersion(all)) info->version = CopyText(lowest->version);
      return TLA_OK;
    }
    const TLAModelEntry& model = state.models[static_cast<std::size_t>(index)];
    info->deviceClass = model.deviceClass == kRModelClass   ? TLA_CLASS_R_MODEL
                        : model.deviceClass == kSModelClass ? TLA_CLASS_S_MODEL
                                                            : TLA_CLASS_OTHER;
    info->name = CopyText(model.name);
    info->version = CopyText(model.version);
    info->poolService = model.poolService;
    info->oidCount = static_cast<int>(model.oids.size());
    info->oids = NewTextArray(model.oids.size());
    info->versions = NewTextArray(model.oids.size());
    std::size_t i = 0;
    for (const auto& [oid, version] : model.oids) {
      info->oids[i] = CopyText(oid);
      info->versions[i] = CopyText(version);
      ++i;
    }
    return TLA_OK;
  } catch (const std::bad_alloc&) {
    TLA_FreeDeviceInfo(info);
    return TLA_NO_MEMORY;
  }
}

void TLA_FreeDeviceInfo(TLADeviceInfo* info) {
  if (info == nullptr) return;
  for (char** array : {info->oids, info->versions}) {
    for (std::size_t i = 0; array != nullptr && array[i] != nullptr; ++i) std::free(array[i]);
    std::free(array);
  }
  std::free(info->name);
  std::free(info->version);
  *info = TLADeviceInfo{};
}

// A whole match wins at once, in model order. Failing that, and unless FIGURES is 0, the
// identifiers that agree over FIGURES components compete and the highest version wins: with
// matches at 3.0.0 and 3.0.1, the model holding 3.0.1 is returned. Equal versions leave the
// earlier one.
int TLA_FindDevice(const char* oid, int figures) {
  if (oid == nullptr) return -1;
  const std::vector<TLAModelEntry>& models = State().models;
  for (std::size_t i = 0; i < models.size(); ++i) {
    if (models[i].oids.count(oid) != 0) return static_cast<int>(i);
  }
  if (figures == 0) return -1;
  int found = -1;
  const std::string* found_version = nullptr;
  for (std::size_t i = 0; i < models.size(); ++i) {
    for (const auto& [entry, version] : models[i].oids) {
      if (!TLDevUtil::IsEqualSysOid(entry.c_str(), oid, figures)) continue;
      if (found_version == nullptr ||
          TLDevUtil::CompVersion(version.c_str(), found_version->c_str()) > 0) {
        found = static_cast<int>(i);
        found_version = &version;
      }
    }
  }
  return found;
}

// Index -1 addresses all models. Those without a plug-in are deselected and turn the result into
// TLA_INVALID_ARGUMENT, yet the others still take VALUE. Only flags change here; the tables follow
// at the next TLA_Update.
int TLA_SelectDevice(int index, int value) {
  AdapterState& state = State();
  if (index != -1 && !ValidIndex(state, index)) return TLA_INVALID_ARGUMENT;
  int result = TLA_OK;
  for (std::size_t i = 0; i < state.models.size(); ++i) {
    if (index != -1 && static_cast<int>(i) != index) continue;
    TLAModelEntry& model = state.models[i];
    // A model whose plug-in is not loaded has nothing to answer with.
    if (value != 0 && model.devicePlugin == nullptr) {
      model.selected = 0;
      result = TLA_INVALID_ARGUMENT;
      continue;
    }
    model.selected = value;
  }
  return result;
}

int TLA_IsSupportedVersion(const char* version) {
  return State().ForEachSelected([&](TLAModelEntry& model, TLADevicePlugin&) {
    return tla::SupportsVersion(model.version.c_str(), version);
  }) ? 1 : 0;
}

// A non-empty argument gets the first model's version whatever is selected; otherwise it is the
// lowest version among the selected models, or null with none. The text belongs to the model and
// lasts until the next TLA_Init or TLA_Term.
const char* TLA_GetSupportedVersion(const char* argument) {
  AdapterState& state = State();
  if (!TLDevUtil::IsEmpty(argument)) {
    return state.models.empty() ? nullptr : state.models.front().version.c_str();
  }
  std::vector<const TLAModelEntry*> selected;
  state.ForEachSelected([&](TLAModelEntry& model, TLADevicePlugin&) {
    selected.push_back(&model);
    return true;
  });
  const TLAModelEntry* lowest = LowestVersion(selected);
  return lowest != nullptr ? lowest->version.c_str() : nullptr;
}

int TLA_GetSupportedService(std::intptr_t argument) {
  int mask = 0;
  bool any = false;
  State().ForEachSelected([&](TLAModelEntry& model, TLADevicePlugin& plugin) {
    int services = plugin.GetSupportedService(argument);
    if (model.deviceClass == kRModelClass) {
      services = kRModelServices | (services & kFaxServiceBit);
    }
    // The first model sets the mask, since anding with the initial 0 would always give 0. An
    // r-model reporting 8 counts as 66 | 8 = 74; with a second model at 15 the result is 74 & 15 =
    // 10.
    mask = any ? (mask & services) : services;
    any = true;
    return true;
  });
  return any ? mask : 0;
}

int TLA_IsAvailableAct4SelfItem(int kind, TLE_item_t parent, int op, const char* device) {
  AdapterState& state = State();
  const char* text = device != nullptr ? device : state.device.c_str();
  return state.ForEachSelected([&](TLAModelEntry&, TLADevicePlugin& plugin) {
    return plugin.IsAvailableAct4SelfItem(kind, parent, op, text) != 0;
  }) ? 1 : 0;
}

int TLA_IsAvailableAct4NextItem(TLE_item_t first, int kind, TLE_item_t other, int op,
                                const char* device) {
  AdapterState& state = State();
  const char* text = device != nullptr ? device : state.device.c_str();
  return state.ForEachSelected([&](TLAModelEntry&, TLADevicePlugin& plugin) {
    return plugin.IsAvailableAct4NextItem(first, kind, other, op, text) != 0;
  }) ? 1 : 0;
}

int TLA_IsSupportedFunc(int request, std::intptr_t argument) {
  const bool any_model = (request & TLA_ANY_MODEL) != 0;
  bool answered = false;
  State().ForEachSelected([&](TLAModelEntry& model, TLADevicePlugin& plugin) {
    int answer;
    if (request == kFunctionDocumentVersion &&
        (model.deviceClass == kRModelClass ||
         !tla::SupportsVersion(model.version.c_str(), kFunctionDocumentVersionText))) {
      answer = 0;
    } else {
      answer = plugin.IsSupportedFunc(request, argument);
    }
    // Stop at the first answer that decides the result.
    if (any_model ? answer != 0 : answer == 0) {
      answered = true;
      return false;
    }
    return true;
  });
  // ANSWERED means that a deciding model was found: a yes in any-model mode, a no otherwise. With
  // nothing selected it stays false, giving 0 and 1 respectively.
  return any_model ? (answered ? 1 : 0) : (answered ? 0 : 1);
}

bool IsDMPQCommonDevice(const char* oid) {
  return oid != nullptr && std::strcmp(oid, kCommonDeviceOid) == 0;
}

int TLA_Update() {
  AdapterState& state = State();
  return state.selection.Update(state.Views());
}

void TLA_GetStatus(TLAStatus* out) {
  AdapterState& state = State();
  state.selection.GetStatus(out, state.Views());
}

void TLA_SetStatus(TLAStatus* in) {
  AdapterState& state = State();
  state.selection.SetStatus(in, state.Views());
}

// Needs no adapter state, so a saved handle can still be released after TLA_Term.
void TLA_FreeStatus(TLAStatus* status) { tla::Selection::FreeStatus(status); }

}  // extern "C"
