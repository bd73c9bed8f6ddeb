/*
 * Works on whole property trees: copies and compares them, moves values from one to another,
 * undoes or commits edits, and reads or writes single values by node or path. A leaf has a current
 * and an origin value, and much of the code is about which of the two is read or written. The
 * walks choose a branch by getType and then test the down-cast, so a node whose class does not fit
 * its type is treated as a failure. A walk that writes can return false after it has already
 * changed earlier nodes.
 */
#include "rvcommon/CRVPropertyMapService.h"

#include "rvcommon/CommonLogger.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

using qvstd::CQVString;

namespace {

constexpr const char* kNamesLine =
    "CRVPropertyMapService::compareWithOrigin a_propertyMapTarget attribute name:%s  a_propertyMapOrigin attribute name:%s";
constexpr const char* kCountLine =
    "CRVPropertyMapService::compareWithOrigin a_propertyMapTarget count:%d  a_propertyMapOrigin count:%d";
// Also used for booleans, which are passed as 1 or 0.
constexpr const char* kNumberLine =
    "CRVPropertyMapService::compareWithOrigin a_propertyMapTarget origin value:%d  a_propertyMapOrigin value:%d";
constexpr const char* kTextLine =
    "CRVPropertyMapService::compareWithOrigin a_propertyMapTarget origin value:%s  a_propertyMapOrigin value:%s";
constexpr const char* kNullLine = " NULL propertyMap found";
// What a record shows in place of a security string.
constexpr const char* kMasked = "******";

// Both the writable and the read-only kind count as secret, so that leaf_matches masks either in
// the log.
bool is_security(const CRVPropertyMap* n) {
  return n->getPrivilege() == CRVPropertyMap::ReadWriteSecurity || n->getPrivilege() == CRVPropertyMap::ReadOnlySecurity;
}

void log_names(CRVPropertyMap* target, CRVPropertyMap* origin) {
  GetCommonLogger()->LogWrite(4, kNamesLine, target->getAttrName().c_str(), origin->getAttrName().c_str());
}

void log_null() { GetCommonLogger()->LogWrite(4, "%s", kNullLine); }

// Compares current (ORIGIN_VALUES false) or origin values of two trees.
bool compare_values(CRVPropertyMap* a, CRVPropertyMap* b, bool origin_values) {
  // Two null nodes count as different, not as equal.
  if (!a || !b) return false;
  // The name is compared with its number, so Item#1 and Item#2 differ even if they hold the same
  // value.
  if (a->getType() != b->getType() || a->getAttrName() != b->getAttrName()) return false;
  // Takes the two down-casts of one leaf class. A null one means that the node's class does not
  // fit its type, and the pair counts as different.
  auto same = [origin_values](auto* x, auto* y) {
    if (!x || !y) return false;
    return origin_values ? x->getValueOrigin() == y->getValueOrigin() : x->getValue() == y->getValue();
  };
  switch (a->getType()) {
    case CRVPropertyMap::String: return same(a->getPropertyMapString(), b->getPropertyMapString());
    case CRVPropertyMap::Boolean: return same(a->getPropertyMapBool(), b->getPropertyMapBool());
    case CRVPropertyMap::NumberSigned: return same(a->getPropertyMapNumberSigned(), b->getPropertyMapNumberSigned());
    case CRVPropertyMap::NumberUnsigned:
      return same(a->getPropertyMapNumberUnsigned(), b->getPropertyMapNumberUnsigned());
    case CRVPropertyMap::Time: return same(a->getPropertyMapTime(), b->getPropertyMapTime());
    case CRVPropertyMap::Binary: return same(a->getPropertyMapBinary(), b->getPropertyMapBinary());
    case CRVPropertyMap::List:
    case CRVPropertyMap::Structure: {
      CRVPropertyMapListOrStruct* x = a->getPropertyMapListOrStruct();
      CRVPropertyMapListOrStruct* y = b->getPropertyMapListOrStruct();
      // Children are compared by position, so equal counts are needed first. The same children in
      // another order make the trees different: a, b does not equal b, a.
      if (!x || !y || x->count() != y->count()) return false;
      for (unsigned i = 0; i < x->count(); ++i)
        if (!compare_values((*x)[i], (*y)[i], origin_values)) return false;
      return true;
    }
    default:
      return false;
  }
}

// One leaf of compareWithOrigin: PARTNER's origin value against CHILD's
// current value; logs a difference.
template <class Node>
bool leaf_matches(Node* partner, Node* child) {
  if (!partner || !child) {
    log_null();
    return false;
  }
  // The sides are not symmetric: PARTNER comes from the target tree and gives its origin value,
  // CHILD comes from the origin tree and gives its current value.
  if (partner->getValueOrigin() == child->getValue()) return true;
  log_names(partner, child);
  // The choice is made at compile time because the branches pass different argument types to the
  // log call. Time and binary leaves fit none of them, so for these only the names are logged.
  if constexpr (std::is_same_v<Node, CRVPropertyMapString>) {
    // One secret side is enough to mask both, since the other side may hold the same kind of value
    // without the mark.
    bool masked = is_security(partner) || is_security(child);
    GetCommonLogger()->LogWrite(4, kTextLine, masked ? kMasked : partner->getValueOrigin().c_str(),
                                masked ? kMasked : child->getValue().c_str());
  } else if constexpr (std::is_same_v<Node, CRVPropertyMapBool>) {
    GetCommonLogger()->LogWrite(4, kNumberLine, partner->getValueOrigin() ? 1 : 0, child->getValue() ? 1 : 0);
  } else if constexpr (std::is_same_v<Node, CRVPropertyMapNumberSigned> ||
                       std::is_same_v<Node, CRVPropertyMapNumberUnsigned>) {
    // The format expects an int, so both number classes are cast. An unsigned value above
    // 2147483647 appears negative in the log: 4294967295 shows as -1.
    GetCommonLogger()->LogWrite(4, kNumberLine, static_cast<int>(partner->getValueOrigin()),
                                static_cast<int>(child->getValue()));
  }
  return false;
}

// Leaves of assignValue/updateList: current value, origin value and state.
template <class Node>
bool take_leaf(Node* destination, Node* source) {
  // Null means that one of the two nodes is not of the expected class; nothing has been written
  // then.
  if (!destination || !source) return false;
  destination->setValue(source->getValue());
  destination->setValueOrigin(source->getValueOrigin());
  // Set last, so the source's state stands whatever the two setters do to it.
  destination->setState(source->getState());
  return true;
}

// Declared ahead because take_children and take_over call each other down the tree.
bool take_over(CRVPropertyMap* destination, CRVPropertyMap* source);

bool take_children(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source) {
  // The source drives the walk. Children it has but the destination lacks are skipped, and
  // children only the destination has stay as they are; no node is created or removed.
  for (unsigned i = 0; i < source.count(); ++i) {
    CRVPropertyMap* child = source[i];
    if (!child) return false;
    // Name and type must both fit, so a text is not written into a number of the same name.
    CRVPropertyMap* match = destination.find(child->getAttrName(), child->getType());
    if (!match) continue;
    if (!take_over(match, child)) return false;
  }
  return true;
}

bool take_over(CRVPropertyMap* destination, CRVPropertyMap* source) {
  // Branches on the source's type alone. The callers have matched the destination's type
  // beforehand, and a null down-cast catches a node whose class does not fit.
  switch (source->getType()) {
    case CRVPropertyMap::String: return take_leaf(destination->getPropertyMapString(), source->getPropertyMapString());
    case CRVPropertyMap::Boolean: return take_leaf(destination->getPropertyMapBool(), source->getPropertyMapBool());
    case CRVPropertyMap::NumberSigned:
      return take_leaf(destination->getPropertyMapNumberSigned(), source->getPropertyMapNumberSigned());
    case CRVPropertyMap::NumberUnsigned:
      return take_leaf(destination->getPropertyMapNumberUnsigned(), source->getPropertyMapNumberUnsigned());
    case CRVPropertyMap::Time: return take_leaf(destination->getPropertyMapTime(), source->getPropertyMapTime());
    case CRVPropertyMap::Binary: return take_leaf(destination->getPropertyMapBinary(), source->getPropertyMapBinary());
    case CRVPropertyMap::List:
    case CRVPropertyMap::Structure: {
      CRVPropertyMapListOrStruct* d = destination->getPropertyMapListOrStruct();
      CRVPropertyMapListOrStruct* s = source->getPropertyMapListOrStruct();
      if (!d || !s) return false;
      // Only the leaves take over a state; that of the container itself is left alone.
      return take_children(*d, *s);
    }
    default:
      return false;
  }
}

// Undo (TO_CURRENT false: the origin value becomes current) or commit (the
// current value becomes origin) of one leaf; its state becomes Origin.
template <class Node>
bool settle_leaf(Node* n, bool commit) {
  // Reached with null when the child's type and class do not agree; settle then stops with false.
  if (!n) return false;
  // For current 5 and origin 3, commit leaves 5 in both and undo leaves 3 in both.
  if (commit) n->setValueOrigin(n->getValue());
  else n->setValue(n->getValueOrigin());
  // Comes after the value setters, so the leaf ends as Origin whatever they do to the state.
  n->setState(CRVPropertyMap::Origin);
  return true;
}

// Undo and commit share this walk. They differ in the direction in which leaf values are copied
// and in which children are dropped.
bool settle(CRVPropertyMapListOrStruct& container, bool commit) {
  // A commit makes deletions final, and an undo takes back additions. A Deleted node therefore
  // survives an undo and returns to Origin.
  const CRVPropertyMap::EStateType dropped = commit ? CRVPropertyMap::Deleted : CRVPropertyMap::Added;
  for (unsigned i = container.count(); i-- > 0;) {
    CRVPropertyMap* child = container[i];
    if (!child) return false;
    // Tested before the type, so a dropped container goes with everything below it.
    if (child->getState() == dropped) {
      // remove only unlinks the child and hands it over; the delete frees it.
      delete container.remove(i);
      continue;
    }
    bool ok = false;
    switch (child->getType()) {
      case CRVPropertyMap::String: ok = settle_leaf(child->getPropertyMapString(), commit); break;
      case CRVPropertyMap::Boolean: ok = settle_leaf(child->getPropertyMapBool(), commit); break;
      case CRVPropertyMap::NumberSigned: ok = settle_leaf(child->getPropertyMapNumberSigned(), commit); break;
      case CRVPropertyMap::NumberUnsigned: ok = settle_leaf(child->getPropertyMapNumberUnsigned(), commit); break;
      case CRVPropertyMap::Time: ok = settle_leaf(child->getPropertyMapTime(), commit); break;
      case CRVPropertyMap::Binary: ok = settle_leaf(child->getPropertyMapBinary(), commit); break;
      case CRVPropertyMap::List:
      case CRVPropertyMap::Structure:
        if (CRVPropertyMapListOrStruct* sub = child->getPropertyMapListOrStruct()) {
          // Set here because the recursive call changes the states of the children below, not that
          // of the container it is given.
          sub->setState(CRVPropertyMap::Origin);
          settle(*sub, commit);
          ok = true;
        }
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Shared body of the typed getters. CAST is a pointer to one of the virtual down-casts, so calling
// it through NODE reaches the override of the leaf class. VALUE is written only on success; after
// false the caller still has what it passed in.
template <class Node, class T>
bool get_typed(CRVPropertyMap* node, CRVPropertyMap::EAttributeType type, Node* (CRVPropertyMap::*cast)(), T& value) {
  if (!node || node->getType() != type) return false;
  Node* n = (node->*cast)();
  if (!n) return false;
  value = n->getValue();
  return true;
}

// The counterpart of get_typed with the same two checks. It writes the current value through the
// leaf's own setter, so a string leaf also drops its unreadable text when the value changes.
template <class Node, class T>
bool set_typed(CRVPropertyMap* node, CRVPropertyMap::EAttributeType type, Node* (CRVPropertyMap::*cast)(),
               const T& value) {
  if (!node || node->getType() != type) return false;
  Node* n = (node->*cast)();
  if (!n) return false;
  n->setValue(value);
  return true;
}

// Null stands for a missing root, an empty path and a path without a node alike; get_typed and
// set_typed turn it into false.
CRVPropertyMap* by_path(CRVPropertyMap* root, const CQVString& path) {
  if (!root || path.empty()) return nullptr;
  return root->getNodeByPath(root, path);
}

// Declared ahead because compareWithOrigin uses it before the index class and the body that needs
// that class.
bool compare_with_origin(CRVPropertyMapListOrStruct& target, CRVPropertyMapListOrStruct& origin,
                         const CQVString& identity, bool by_identity);

}  // namespace

CRVPropertyMapService::CRVPropertyMapService() = default;
CRVPropertyMapService::~CRVPropertyMapService() = default;

// The caller owns the copy. For a List or Structure the whole subtree is copied, without children
// whose type and class do not agree.
bool CRVPropertyMapService::CreatePropertyMapCopy(CRVPropertyMap* source, CRVPropertyMap*& copy) {
  if (!source) return false;
  // Collected in a local first, so COPY keeps its old value when nothing could be made.
  CRVPropertyMap* made = nullptr;
  switch (source->getType()) {
    case CRVPropertyMap::String:
      if (auto* s = source->getPropertyMapString()) made = new CRVPropertyMapString(*s);
      break;
    case CRVPropertyMap::Boolean:
      if (auto* s = source->getPropertyMapBool()) made = new CRVPropertyMapBool(*s);
      break;
    case CRVPropertyMap::NumberSigned:
      if (auto* s = source->getPropertyMapNumberSigned()) made = new CRVPropertyMapNumberSigned(*s);
      break;
    case CRVPropertyMap::NumberUnsigned:
      if (auto* s = source->getPropertyMapNumberUnsigned()) made = new CRVPropertyMapNumberUnsigned(*s);
      break;
    case CRVPropertyMap::Time:
      if (auto* s = source->getPropertyMapTime()) made = new CRVPropertyMapTime(*s);
      break;
    case CRVPropertyMap::Binary:
      if (auto* s = source->getPropertyMapBinary()) made = new CRVPropertyMapBinary(*s);
      break;
    case CRVPropertyMap::List:
    case CRVPropertyMap::Structure:
      if (auto* s = source->getPropertyMapListOrStruct()) made = new CRVPropertyMapListOrStruct(*s);
      break;
    default:
      break;
  }
  if (!made) return false;
  copy = made;
  return true;
}

// Looks at current values only; origin values, states and privileges play no part.
bool CRVPropertyMapService::comparePropertyMapValue(CRVPropertyMap* a, CRVPropertyMap* b) {
  return compare_values(a, b, false);
}

// The same walk over the origin values, so edits not yet committed do not make two trees differ.
bool CRVPropertyMapService::comparePropertyMapValueOrigin(CRVPropertyMap* a, CRVPropertyMap* b) {
  return compare_values(a, b, true);
}

// Gives the same answer as comparePropertyMapValueOrigin.
bool CRVPropertyMapService::IsConsistent(CRVPropertyMap* a, CRVPropertyMap* b) { return compare_values(a, b, true); }

// Checks that what TARGET holds as origin values agrees with the current values in ORIGIN.
// IDENTITY names the child that identifies a Structure in a List; if it is empty, children are
// paired by name and type.
bool CRVPropertyMapService::compareWithOrigin(CRVPropertyMapListOrStruct& target, CRVPropertyMapListOrStruct& origin,
                                              CQVString identity) {
  // The two outermost containers are compared by full name, number included.
  return compare_with_origin(target, origin, identity, false);
}

namespace {

// Finds the partners of origin children in TARGET as findSubStruct and find
// do (the first match), through hash indexes once a container is large
// enough for repeated scans to cost more than building them.
class PartnerIndex {
 public:
  // LOOKUPS is the number of origin children. Both counts must exceed 8: 9 against 9 uses the
  // indexes, 8 against 1000 still scans. The target must keep its children while the object lives,
  // because the maps hold plain pointers to them.
  PartnerIndex(CRVPropertyMapListOrStruct& target, const CQVString& identity, unsigned lookups)
      : target_(target), identity_(identity), indexed_(lookups > 8 && target.count() > 8) {}

  CRVPropertyMap* by_identity(CRVPropertyMap* child, const CQVString& value) {
    if (!indexed_) return target_.findSubStruct(child->getAttrName(), identity_, value);
    // Built at the first identity lookup, so a container whose children are paired by name alone
    // does not pay for it.
    if (!identity_built_) {
      for (unsigned i = 0; i < target_.count(); ++i) {
        CRVPropertyMap* c = target_[i];
        if (!c) continue;
        // The key joins the two things findSubStruct compares, the name without number and the
        // identity value, so both ways find the same node.
        identities_.emplace(key(c->getAttrNameWithoutNo(), target_.getStructIdentityValueStr(c, identity_)), c);
      }
      identity_built_ = true;
    }
    // The child's number is cut off as in the stored keys: User#7 with value 42 finds an entry
    // made from User#2 with value 42.
    auto it = identities_.find(key(CRVPropertyMap::getSubstrBeforeChar(child->getAttrName(), "#"), value));
    return it == identities_.end() ? nullptr : it->second;
  }

  CRVPropertyMap* by_name(CRVPropertyMap* child) {
    if (!indexed_) return target_.find(child->getAttrName(), child->getType());
    // Kept apart from the identity index, since one container can need both: Structures are paired
    // by identity and its other children by name.
    if (!names_built_) {
      for (unsigned i = 0; i < target_.count(); ++i) {
        CRVPropertyMap* c = target_[i];
        // The type belongs to the key because find with a type compares it too; nodes of one name
        // but different types get separate entries.
        if (c) names_.emplace(key(c->getAttrName(), type_text(c)), c);
      }
      names_built_ = true;
    }
    auto it = names_.find(key(child->getAttrName(), type_text(child)));
    return it == names_.end() ? nullptr : it->second;
  }

 private:
  static std::string key(const CQVString& a, const CQVString& b) {
    std::string k(a.c_str(), a.length());
    // The zero byte marks where the first part ends. Without it "ab" with "c" and "a" with "bc"
    // would give the same key.
    k += '\0';
    k.append(b.c_str(), b.length());
    return k;
  }
  // The type as decimal text, so that key can join it like a name.
  static CQVString type_text(CRVPropertyMap* n) { return std::to_string(static_cast<int>(n->getType())).c_str(); }

  CRVPropertyMapListOrStruct& target_;
  // Only a reference, so the caller's string has to outlive the index. In the recursive call the
  // empty temporary lives until that call returns, which is long enough.
  const CQVString& identity_;
  bool indexed_;
  bool identity_built_ = false;
  bool names_built_ = false;
  // emplace keeps the first node of a key, as the scans find the first.
  std::unordered_map<std::string, CRVPropertyMap*> identities_;
  std::unordered_map<std::string, CRVPropertyMap*> names_;
};

// BY_IDENTITY: the two containers are List items paired by their identity
// value, whose numbers may differ; their names are compared without number.
bool compare_with_origin(CRVPropertyMapListOrStruct& target, CRVPropertyMapListOrStruct& origin,
                         const CQVString& identity, bool by_identity) {
  // Items paired by identity may be User#2 on one side and User#5 on the other; both are compared
  // as "User".
  const bool same_name = by_identity ? target.getAttrNameWithoutNo() == origin.getAttrNameWithoutNo()
                                     : target.getAttrName() == origin.getAttrName();
  if (target.getType() != origin.getType() || !same_name) {
    log_names(&target, &origin);
    return false;
  }
  // Only a shortage is a difference. A target with five children passes against an origin with
  // three, and its two extra ones are not looked at.
  if (target.count() < origin.count()) {
    GetCommonLogger()->LogWrite(4, kCountLine, static_cast<int>(target.count()), static_cast<int>(origin.count()));
    return false;
  }
  PartnerIndex partners(target, identity, origin.count());
  for (unsigned i = 0; i < origin.count(); ++i) {
    CRVPropertyMap* child = origin[i];
    if (!child) {
      log_null();
      return false;
    }
    // Identity pairing applies only to Structures directly inside a List, where the number says
    // nothing about which item is meant.
    const bool identified =
        !identity.empty() && child->getType() == CRVPropertyMap::Structure && origin.getType() == CRVPropertyMap::List;
    // The identity value is read from the origin's child and then looked for in the target.
    CRVPropertyMap* partner = identified ? partners.by_identity(child, origin.getStructIdentityValueStr(child, identity))
                                         : partners.by_name(child);
    // Something the origin has is absent from the target, which counts as a difference.
    if (!partner) {
      log_null();
      return false;
    }
    bool same = false;
    switch (child->getType()) {
      case CRVPropertyMap::String:
        same = leaf_matches(partner->getPropertyMapString(), child->getPropertyMapString());
        break;
      case CRVPropertyMap::Boolean:
        same = leaf_matches(partner->getPropertyMapBool(), child->getPropertyMapBool());
        break;
      case CRVPropertyMap::NumberSigned:
        same = leaf_matches(partner->getPropertyMapNumberSigned(), child->getPropertyMapNumberSigned());
        break;
      case CRVPropertyMap::NumberUnsigned:
        same = leaf_matches(partner->getPropertyMapNumberUnsigned(), child->getPropertyMapNumberUnsigned());
        break;
      case CRVPropertyMap::Time:
        same = leaf_matches(partner->getPropertyMapTime(), child->getPropertyMapTime());
        break;
      case CRVPropertyMap::Binary:
        same = leaf_matches(partner->getPropertyMapBinary(), child->getPropertyMapBinary());
        break;
      case CRVPropertyMap::List:
      case CRVPropertyMap::Structure: {
        CRVPropertyMapListOrStruct* p = partner->getPropertyMapListOrStruct();
        CRVPropertyMapListOrStruct* c = child->getPropertyMapListOrStruct();
        // The partner or the child claims to be a container but its down-cast says otherwise.
        if (!p || !c) {
          log_null();
          return false;
        }
        // IDENTITY is not handed down, so Lists nested deeper are paired by name. IDENTIFIED lets
        // the numbers of just this pair differ.
        same = compare_with_origin(*p, *c, CQVString(), identified);
        // Each level adds its names while the recursion returns, so the log leads from the
        // innermost difference outwards.
        if (!same) log_names(p, c);
        break;
      }
      default:
        return false;
    }
    // The first difference ends the comparison; later ones are not logged.
    if (!same) return false;
  }
  return true;
}

}  // namespace

// Copies leaf values and states from SOURCE into the nodes DESTINATION already has. Only the two
// outermost containers must agree in type and name, as children without a match are passed over.
bool CRVPropertyMapService::updateList(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source) {
  if (destination.getType() != source.getType() || destination.getAttrName() != source.getAttrName()) return false;
  return take_children(destination, source);
}

// Like updateList, but also works for a single leaf and accepts null pointers, which give false.
bool CRVPropertyMapService::assignValue(CRVPropertyMap* destination, CRVPropertyMap* source) {
  if (!destination || !source) return false;
  if (destination->getType() != source->getType() || destination->getAttrName() != source->getAttrName()) return false;
  return take_over(destination, source);
}

bool CRVPropertyMapService::setToOrigin(CRVPropertyMapListOrStruct& destination, CRVPropertyMapListOrStruct& source) {
  // Unlike updateList this replaces everything, name, type and state included. The old children of
  // DESTINATION are deleted, so pointers to them must not be used afterwards; its own parent link
  // stays.
  destination = source;
  return true;
}

// The state of CONTAINER itself is not changed, only the nodes below it.
bool CRVPropertyMapService::undoList(CRVPropertyMapListOrStruct& container) { return settle(container, false); }

bool CRVPropertyMapService::commitList(CRVPropertyMapListOrStruct& container) { return settle(container, true); }

bool CRVPropertyMapService::setSettingResultOrigin(CRVPropertyMapListOrStruct& container) {
  // Set before the children are visited, so the container is marked even if a child then makes the
  // walk fail.
  container.setSettingResult(CRVPropertyMap::SettingOrigin);
  for (unsigned i = 0; i < container.count(); ++i) {
    CRVPropertyMap* child = container[i];
    if (!child) return false;
    switch (child->getType()) {
      case CRVPropertyMap::String:
      case CRVPropertyMap::Boolean:
      case CRVPropertyMap::NumberSigned:
      case CRVPropertyMap::NumberUnsigned:
      case CRVPropertyMap::Time:
      case CRVPropertyMap::Binary:
        child->setSettingResult(CRVPropertyMap::SettingOrigin);
        break;
      case CRVPropertyMap::List:
      case CRVPropertyMap::Structure: {
        CRVPropertyMapListOrStruct* sub = child->getPropertyMapListOrStruct();
        // The null test has to come first, as the call dereferences SUB. A failure below ends the
        // whole walk, and nodes marked so far stay marked.
        if (!sub || !setSettingResultOrigin(*sub)) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// Differs from CRVPropertyMap::getNodeByPath in how it treats a leaf met before the last segment.
// The ...ByPath functions below use the other one, through by_path.
CRVPropertyMap* CRVPropertyMapService::getNodeByPath(CRVPropertyMap* root, const CQVString& path) {
  if (!root) return nullptr;
  std::vector<CQVString> segments = parsePath(path, "/");
  if (segments.empty() || segments[0] != root->getAttrName()) return nullptr;
  // Answered before the down-cast, so a root that is a leaf can still be found by its own name.
  if (segments.size() == 1) return root;
  CRVPropertyMapListOrStruct* top = root->getPropertyMapListOrStruct();
  if (!top) return nullptr;
  CRVPropertyMap* node = top->find(segments[1]);
  // NODE is tested on each round because find gives null for an unknown name; the null is then
  // returned as the result.
  for (size_t i = 2; node && i < segments.size(); ++i) {
    CRVPropertyMapListOrStruct* container = node->getPropertyMapListOrStruct();
    if (!container) {
      // A leaf met early: only its own name as the last segment keeps it.
      if (segments[i] != node->getAttrName() || i + 1 != segments.size()) return nullptr;
      // For a leaf Name, "Root/Name/Name" gives that leaf, while "Root/Name/Other" and
      // "Root/Name/Name/Name" give null.
      return node;
    }
    node = container->find(segments[i]);
  }
  return node;
}

// Splits at the separator and stops at the first empty segment: "/a/b/" gives a and b, but "a//b"
// gives only a. An empty path gives no segments, which getNodeByPath takes as not found.
std::vector<CQVString> CRVPropertyMapService::parsePath(const CQVString& path, const char* separator) {
  std::vector<CQVString> segments;
  if (!separator || !*separator) return segments;
  // Only the first character of SEPARATOR counts.
  const char sep = separator[0];
  std::string text = path.c_str();
  // Drops a single leading separator, since the loop would take it for an empty segment and stop
  // at once.
  if (!text.empty() && text[0] == sep) text.erase(0, 1);
  auto last = text.rfind(sep);
  // Makes sure the last segment is closed as well, because the loop only takes text that has a
  // separator after it.
  if (last == std::string::npos || last + 1 != text.size()) text += sep;
  size_t start = 0;
  for (;;) {
    size_t hit = text.find(sep, start);
    // The first test ends a normal run after the last separator, the second one ends it at an
    // empty segment.
    if (hit == std::string::npos || hit == start) break;
    segments.emplace_back(text.substr(start, hit - start).c_str());
    start = hit + 1;
  }
  return segments;
}

// A node of another type gives false and leaves VALUE alone. No getter in this group converts, so
// an unsigned node is not readable through the signed one.
bool CRVPropertyMapService::getValueString(CRVPropertyMap* node, CQVString& value) {
  return get_typed(node, CRVPropertyMap::String, &CRVPropertyMap::getPropertyMapString, value);
}
bool CRVPropertyMapService::getValueNumberUnsigned(CRVPropertyMap* node, std::uint32_t& value) {
  return get_typed(node, CRVPropertyMap::NumberUnsigned, &CRVPropertyMap::getPropertyMapNumberUnsigned, value);
}
bool CRVPropertyMapService::getValueNumberSigned(CRVPropertyMap* node, std::int32_t& value) {
  return get_typed(node, CRVPropertyMap::NumberSigned, &CRVPropertyMap::getPropertyMapNumberSigned, value);
}
bool CRVPropertyMapService::getValueBool(CRVPropertyMap* node, bool& value) {
  return get_typed(node, CRVPropertyMap::Boolean, &CRVPropertyMap::getPropertyMapBool, value);
}
bool CRVPropertyMapService::getValueTime(CRVPropertyMap* node, double& value) {
  return get_typed(node, CRVPropertyMap::Time, &CRVPropertyMap::getPropertyMapTime, value);
}
bool CRVPropertyMapService::getValueBinary(CRVPropertyMap* node, BinaryTag& value) {
  return get_typed(node, CRVPropertyMap::Binary, &CRVPropertyMap::getPropertyMapBinary, value);
}
// The setters take VALUE by non-const reference but only read it. They write the current value, so
// the origin value stays available for undoList.
bool CRVPropertyMapService::setValueString(CRVPropertyMap* node, CQVString& value) {
  return set_typed(node, CRVPropertyMap::String, &CRVPropertyMap::getPropertyMapString, value);
}
bool CRVPropertyMapService::setValueNumberUnsigned(CRVPropertyMap* node, std::uint32_t& value) {
  return set_typed(node, CRVPropertyMap::NumberUnsigned, &CRVPropertyMap::getPropertyMapNumberUnsigned, value);
}
bool CRVPropertyMapService::setValueNumberSigned(CRVPropertyMap* node, std::int32_t& value) {
  return set_typed(node, CRVPropertyMap::NumberSigned, &CRVPropertyMap::getPropertyMapNumberSigned, value);
}
bool CRVPropertyMapService::setValueBool(CRVPropertyMap* node, bool& value) {
  return set_typed(node, CRVPropertyMap::Boolean, &CRVPropertyMap::getPropertyMapBool, value);
}
bool CRVPropertyMapService::setValueTime(CRVPropertyMap* node, double& value) {
  return set_typed(node, CRVPropertyMap::Time, &CRVPropertyMap::getPropertyMapTime, value);
}
bool CRVPropertyMapService::setValueBinary(CRVPropertyMap* node, BinaryTag& value) {
  return set_typed(node, CRVPropertyMap::Binary, &CRVPropertyMap::getPropertyMapBinary, value);
}

// PATH starts with the name of ROOT, as in "Root/Items/Item#2". A path that finds nothing and a
// node of the wrong type both give false, so the caller cannot tell them apart.
bool CRVPropertyMapService::getValueStringByPath(CRVPropertyMap* root, const CQVString& path, CQVString& value) {
  return getValueString(by_path(root, path), value);
}
bool CRVPropertyMapService::getValueNumberUnsignedByPath(CRVPropertyMap* root, const CQVString& path,
                                                         std::uint32_t& value) {
  return getValueNumberUnsigned(by_path(root, path), value);
}
bool CRVPropertyMapService::getValueNumberSignedByPath(CRVPropertyMap* root, const CQVString& path,
                                                       std::int32_t& value) {
  return getValueNumberSigned(by_path(root, path), value);
}
bool CRVPropertyMapService::getValueBoolByPath(CRVPropertyMap* root, const CQVString& path, bool& value) {
  return getValueBool(by_path(root, path), value);
}
bool CRVPropertyMapService::getValueTimeByPath(CRVPropertyMap* root, const CQVString& path, double& value) {
  return getValueTime(by_path(root, path), value);
}
bool CRVPropertyMapService::getValueBinaryByPath(CRVPropertyMap* root, const CQVString& path, BinaryTag& value) {
  return getValueBinary(by_path(root, path), value);
}
// Writes only to a node that already exists; a path that leads nowhere gives false and creates
// nothing.
bool CRVPropertyMapService::setValueStringByPath(CRVPropertyMap* root, const CQVString& path, CQVString& value) {
  return setValueString(by_path(root, path), value);
}
bool CRVPropertyMapService::setValueNumberUnsignedByPath(CRVPropertyMap* root, const CQVString& path,
                                                         std::uint32_t& value) {
  return setValueNumberUnsigned(by_path(root, path), value);
}
bool CRVPropertyMapService::setValueNumberSignedByPath(CRVPropertyMap* root, const CQVString& path,
                                                       std::int32_t& value) {
  return setValueNumberSigned(by_path(root, path), value);
}
bool CRVPropertyMapService::setValueBoolByPath(CRVPropertyMap* root, const CQVString& path, bool& value) {
  return setValueBool(by_path(root, path), value);
}
bool CRVPropertyMapService::setValueTimeByPath(CRVPropertyMap* root, const CQVString& path, double& value) {
  return setValueTime(by_path(root, path), value);
}
bool CRVPropertyMapService::setValueBinaryByPath(CRVPropertyMap* root, const CQVString& path, BinaryTag& value) {
  return setValueBinary(by_path(root, path), value);
}
