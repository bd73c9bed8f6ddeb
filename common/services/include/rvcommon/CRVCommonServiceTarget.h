// CRVCommonServiceTarget: the base of every service plug-in's service target:
// one managed target inside one service, with its property map.
//
// Declared here with what the display-map creator and the library's other
// classes call: the target ID, the property map, the managed target, and the
// two display hooks through which a plug-in hides nodes or supplies its own
// value texts.  The service framework adds the rest of the interface.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/IRVServiceTarget.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class CRVAttributeDisplayStyle;
class CRVCommonTarget;
class CRVPropertyMap;
class IRVEventObserver;

class RVCOMMON_EXPORT CRVCommonServiceTarget : public IRVServiceTarget {
 public:
  CRVCommonServiceTarget();
  // Takes MAP over.
  CRVCommonServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map);
  CRVCommonServiceTarget(const CRVCommonServiceTarget&) = delete;
  CRVCommonServiceTarget& operator=(const CRVCommonServiceTarget&) = delete;
  // Deletes the property map.
  virtual ~CRVCommonServiceTarget();

  IRVEventObserver* GetEventObserver() const override;
  virtual qvstd::CQVString GetTargetID();
  virtual CRVPropertyMap* GetPropertyMap();
  // Replaces the pointer; the old map is not deleted (the caller decides).
  virtual void SetPropertyMap(CRVPropertyMap* map);
  // Whether NODE is shown when its display style shows it: the base answers
  // true for any node, false for null.
  virtual bool IsNodeVisible(CRVPropertyMap* node);
  // The display text of a scalar NODE: 0 when TEXT is the text to show; the
  // base answers -5 and leaves TEXT alone.
  virtual NRVResult::ECode GetDisplayString(CRVPropertyMap* node, CRVAttributeDisplayStyle* style,
                                            qvstd::CQVString& text);

  // A copy of the managed target of this service target's ID.
  NRVResult::ECode GetTarget(CRVCommonTarget& out);

 protected:
  // A copy of the managed target ID: -1 when there is no target manager,
  // else the manager's answer.
  virtual NRVResult::ECode GetTarget(const qvstd::CQVString& id, CRVCommonTarget& out);

  qvstd::CQVString m_strTargetID;
  CRVPropertyMap* m_pPropertyMap = nullptr;
  IRVEventObserver* m_pEventObserver = nullptr;
};
