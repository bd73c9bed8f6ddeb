/*
 * Reads an instruction in XML into a TLEInstructionInfo and looks up machine ids in its model
 * entries. ReadInstructionFile loads the text and ReadInstructionText walks each element below the
 * root, whose own name is not tested. Plain fields are stored as soon as their text is met, while
 * the model list is put together from a temporary node tree when its element ends. Values go
 * straight into the caller's structure, so a failed read can leave it partly filled.
 */
#include "TLEInstructionFile.h"

#include "TLESession.h"

#include <fd/paths.h>
#include <fd/xml.h>
#include <strings.h>
#include <tldevbase.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <new>

namespace {

// One element while reading: its children by name, its text, its attributes.
struct TLEInstructionNode {
  // Names such as ModelInfo and MachineOID repeat, hence a multimap. Equal keys keep their order
  // of insertion, so ids come out in document order.
  std::multimap<std::string, std::unique_ptr<TLEInstructionNode>> children;
  std::string text;
  std::map<std::string, std::string> attributes;
};

bool path_is(const std::string& path, const char* name) {
  return ::strcasecmp(path.c_str(), name) == 0;
}

class Reader {
 public:
  explicit Reader(TLEInstructionInfo& info) : info_(info) {}

  // Attaches a node to its parent, then visits the child nodes. The first text child marks a leaf:
  // the element's text is stored and the walk of it ends, without end_step. The plain pointer
  // stays valid because the parent's map owns the node.
  int walk(const fd::xml::Node& element, const std::string& prefix, TLEInstructionNode& parent) {
    fd::xml::NodeList list = element.childNodes();
    auto node = std::make_unique<TLEInstructionNode>();
    TLEInstructionNode* self = node.get();
    std::string name = element.baseName();
    parent.children.emplace(name, std::move(node));
    std::string path = prefix + "/" + name;
    for (long i = 0; i < list.length(); ++i) {
      fd::xml::Node child = list.item(i);
      if (!child) return TLE_INVALID_FILE_FORMAT;
      collect_attributes(element, path, *self);
      auto type = child.nodeType();
      if (type == fd::xml::NODE_TEXT) {
        store_text(path, element.text(), *self);
        return 0;
      }
      if (type == fd::xml::NODE_ELEMENT) walk(child, path, *self);
    }
    end_step(path, *self);
    return 0;
  }

 private:
  void collect_attributes(const fd::xml::Node& element, const std::string& path,
                          TLEInstructionNode& node) {
    if (!path_is(path, "/ModelList/ModelInfo")) return;
    if (auto value = element.getAttribute("tle:seriesName")) node.attributes["tle:seriesName"] = *value;
  }

  // A repeated single field keeps its last value, while target ids are appended. Text that is no
  // number becomes 0 through atoi. A MachineOID inside ModelInfo matches no path here and just
  // stays in its node for end_step.
  void store_text(const std::string& path, const std::string& text, TLEInstructionNode& node) {
    node.text = text;
    if (path_is(path, "/InstructionFile")) info_.InstructionFile = text;
    else if (path_is(path, "/InstructionFileID")) info_.InstructionFileID = std::atoi(text.c_str());
    else if (path_is(path, "/MachineOID")) info_.MachineOID = text;
    else if (path_is(path, "/TargetModelList/MachineOID")) info_.TargetModelList.push_back(text);
    else if (path_is(path, "/BoxIdentifier")) info_.BoxIdentifier = std::atoi(text.c_str());
    else if (path_is(path, "/BoxName")) info_.BoxName = text;
    else if (path_is(path, "/associationName")) info_.associationName = text;
    else if (path_is(path, "/associatedBy")) info_.associatedBy = text;
    else if (path_is(path, "/EffectiveNumberOfTrees"))
      info_.EffectiveNumberOfTrees = std::atoi(text.c_str());
  }

  // Acts at the end of ModelList, when its ModelInfo nodes are complete: one with two MachineOID
  // children becomes an entry with two ids. A missing series name stays empty, which Resolve
  // refuses later.
  void end_step(const std::string& path, TLEInstructionNode& node) {
    if (!path_is(path, "/ModelList")) return;
    auto range = node.children.equal_range("ModelInfo");
    for (auto it = range.first; it != range.second; ++it) {
      TLEModelEntry entry;
      auto oids = it->second->children.equal_range("MachineOID");
      for (auto o = oids.first; o != oids.second; ++o) entry.machineOids.push_back(o->second->text);
      auto series = it->second->attributes.find("tle:seriesName");
      if (series != it->second->attributes.end()) entry.seriesName = series->second;
      info_.ModelList.push_back(std::move(entry));
    }
  }

  TLEInstructionInfo& info_;
};

}  // namespace

int ReadInstructionText(const std::string& xml, TLEInstructionInfo& info) {
  try {
    fd::xml::Document doc;
    // Indentation kept as text would come first among the children, and walk would take a
    // container for a leaf.
    doc.setPreserveWhiteSpace(false);
    if (!doc.loadXML(xml)) return TLE_INVALID_FILE_FORMAT;
    fd::xml::Node root = doc.documentElement();
    if (!root) return TLE_INVALID_FILE_FORMAT;
    fd::xml::NodeList list = root.childNodes();
    TLEInstructionNode top;
    Reader reader(info);
    for (long i = 0; i < list.length(); ++i) {
      fd::xml::Node child = list.item(i);
      if (!child) return TLE_INVALID_FILE_FORMAT;
      if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
      if (int rc = reader.walk(child, "", top); rc != 0) return rc;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return TLE_NO_MEMORY;
  } catch (const std::exception&) {
    return TLE_INVALID_FILE_FORMAT;
  }
}

int ReadInstructionFile(const char* path, TLEInstructionInfo& info) {
  std::string text;
  if (TLEIsEmptyText(path) || !fd::paths::read_file(path, text)) return TLE_INVALID_FILE_FORMAT;
  return ReadInstructionText(text, info);
}

// An exact match anywhere in the entry wins over one by figures, and figures 0 allows exact
// matches alone. The result points into the entry and holds just as long as its id list is
// unchanged.
const std::string* FindMachineOid(const TLEModelEntry& entry, const char* oid, int figures) {
  if (!oid) return nullptr;
  for (const auto& text : entry.machineOids)
    if (text == oid) return &text;
  if (figures != 0)
    for (const auto& text : entry.machineOids)
      if (TLDevUtil::IsEqualSysOid(text.c_str(), oid, figures)) return &text;
  return nullptr;
}
