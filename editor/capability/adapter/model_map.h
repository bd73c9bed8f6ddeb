// The model map: which device models exist, the sysObjectIDs that identify
// each, the document version each supports and its capability plug-in.
#pragma once

#include "tldevadapter.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// One model of the map, in file order.
struct TLAModelEntry {
  std::string plugin;       // file name of the capability plug-in
  std::string deviceClass;  // "r-model", "s-model" or another text
  std::string version;      // the model's document version
  std::string name;         // display name
  int poolService = 0;
  int selected = 0;
  std::map<std::string, std::string> oids;  // sysObjectID -> version
  TLADevicePlugin* devicePlugin = nullptr;  // null while no plug-in is loaded
};

namespace tla {

// An element of the map file as the reader needs it: its qualified name
// (prefix included), its text with surrounding white space removed, its
// attributes by qualified name, and its child elements in order.
struct MapElement {
  std::string name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<MapElement> children;

  const MapElement* Child(const std::string& qname) const;
  const std::string* Attribute(const std::string& qname) const;
};

// Loads PATH into ROOT (the document element); false when the file cannot be
// read or is not well-formed.
bool LoadMapFile(const std::string& path, MapElement& root);

// Reads the models of the map.  Without a device (empty DEVICE) every model
// is read with all its sysObjectIDs and the lowest of their versions.  With a
// device only the model that matches it is kept (see ReadModelMap in the
// source).  False when the map is malformed or no model was accepted.
bool ReadModelMap(const MapElement& root, const std::string& device,
                  std::vector<TLAModelEntry>& models);

}  // namespace tla
