// Operations on whole property-map trees: deep copies, comparisons, the
// steps of the edit cycle (take values over, undo, commit, clear setting
// results), path lookups and typed access to single values.
//
// Every operation is static and reports only through its result;
// compareWithOrigin alone logs (its differences, through GetCommonLogger,
// level 4; values of security privileges are masked).
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVPropertyMap.h>

#include <qvstd/CQVString.h>

#include <cstdint>
#include <vector>

class RVCOMMON_EXPORT CRVPropertyMapService {
 public:
  CRVPropertyMapService();
  virtual ~CRVPropertyMapService();

  // A new deep copy of SOURCE (parent null) owned by the caller; false and
  // COPY untouched for a null source or one of no known type.
  static bool CreatePropertyMapCopy(CRVPropertyMap* source, CRVPropertyMap*& copy);

  // Equal current (origin) values of two trees: same types and names, leaves
  // equal, containers with equal children paired by index.
  static bool comparePropertyMapValue(CRVPropertyMap* a, CRVPropertyMap* b);
  static bool comparePropertyMapValueOrigin(CRVPropertyMap* a, CRVPropertyMap* b);
  static bool IsConsistent(CRVPropertyMap* a, CRVPropertyMap* b);

  // True when the origin values of TARGET still equal the current values of
  // ORIGIN for every node of ORIGIN.  With an IDENTITY name, Structure items
  // of the outermost List are paired by that identity attribute, else by
  // whole name and type.  Logs the first difference.
  static bool compareWithOrigin(CRVPropertyMapListOrStruct& target, CRVPropertyMapListOrStruct& origin,
                                qvstd::CQVString identity);

  // Take over current values, origin values and states of nodes present in
  // both trees (same names and types); nothing is added or removed.
  static bool updateList(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source);
  static bool assignValue(CRVPropertyMap* destination, CRVPropertyMap* source);
  // DESTINATION becomes a deep copy of SOURCE.  Always true.
  static bool setToOrigin(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source);
  // Drops Added children, restores origin values; states become Origin.
  static bool undoList(CRVPropertyMapListOrStruct& container);
  // Drops Deleted children, current values become origin values; states
  // become Origin.
  static bool commitList(CRVPropertyMapListOrStruct& container);
  // Every setting result of the tree becomes SettingOrigin.
  static bool setSettingResultOrigin(CRVPropertyMapListOrStruct& container);

  // As CRVPropertyMap::getNodeByPath, except that a path naming a leaf and
  // then that leaf's own name again as its last segment gives the leaf.
  static CRVPropertyMap* getNodeByPath(CRVPropertyMap* root, const qvstd::CQVString& path);
  // Splits PATH at the one-character SEPARATOR: a leading separator is
  // dropped, an empty segment ends the split ("", "/": none; "/A/B/": A, B;
  // "A//B": A).
  static std::vector<qvstd::CQVString> parsePath(const qvstd::CQVString& path, const char* separator);

  // Typed access to the current value: false (nothing written or changed)
  // for a null node or one of another type.  Setters leave state, origin
  // value and setting result alone.
  static bool getValueString(CRVPropertyMap* node, qvstd::CQVString& value);
  static bool getValueNumberUnsigned(CRVPropertyMap* node, std::uint32_t& value);
  static bool getValueNumberSigned(CRVPropertyMap* node, std::int32_t& value);
  static bool getValueBool(CRVPropertyMap* node, bool& value);
  static bool getValueTime(CRVPropertyMap* node, double& value);
  static bool getValueBinary(CRVPropertyMap* node, BinaryTag& value);
  static bool setValueString(CRVPropertyMap* node, qvstd::CQVString& value);
  static bool setValueNumberUnsigned(CRVPropertyMap* node, std::uint32_t& value);
  static bool setValueNumberSigned(CRVPropertyMap* node, std::int32_t& value);
  static bool setValueBool(CRVPropertyMap* node, bool& value);
  static bool setValueTime(CRVPropertyMap* node, double& value);
  static bool setValueBinary(CRVPropertyMap* node, BinaryTag& value);

  // The same on the node at PATH below ROOT (CRVPropertyMap::getNodeByPath);
  // false for a null root, an empty path or no node.
  static bool getValueStringByPath(CRVPropertyMap* root, const qvstd::CQVString& path, qvstd::CQVString& value);
  static bool getValueNumberUnsignedByPath(CRVPropertyMap* root, const qvstd::CQVString& path, std::uint32_t& value);
  static bool getValueNumberSignedByPath(CRVPropertyMap* root, const qvstd::CQVString& path, std::int32_t& value);
  static bool getValueBoolByPath(CRVPropertyMap* root, const qvstd::CQVString& path, bool& value);
  static bool getValueTimeByPath(CRVPropertyMap* root, const qvstd::CQVString& path, double& value);
  static bool getValueBinaryByPath(CRVPropertyMap* root, const qvstd::CQVString& path, BinaryTag& value);
  static bool setValueStringByPath(CRVPropertyMap* root, const qvstd::CQVString& path, qvstd::CQVString& value);
  static bool setValueNumberUnsignedByPath(CRVPropertyMap* root, const qvstd::CQVString& path, std::uint32_t& value);
  static bool setValueNumberSignedByPath(CRVPropertyMap* root, const qvstd::CQVString& path, std::int32_t& value);
  static bool setValueBoolByPath(CRVPropertyMap* root, const qvstd::CQVString& path, bool& value);
  static bool setValueTimeByPath(CRVPropertyMap* root, const qvstd::CQVString& path, double& value);
  static bool setValueBinaryByPath(CRVPropertyMap* root, const qvstd::CQVString& path, BinaryTag& value);
};
