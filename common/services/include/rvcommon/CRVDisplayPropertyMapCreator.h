// CRVDisplayPropertyMapCreator: turns a service target's property map and
// its service's display-style tree into a display property map.
//
// It decides which attributes get a display node (identity columns always;
// in the ordinary tree only those whose style is visible, then as the
// service target's IsNodeVisible says; in report mode, list items and
// members whose setting result is SettingOrigin are left out), formats each
// value as the text the views show (security strings always "******"; the
// service target's GetDisplayString hook may supply the others), copies each
// attribute's display record into its node, and adds the device-type,
// software-version and address columns of the managed target.
//
// Results are NRVResult codes: -1 failure (unknown property type, no
// settings or device-type manager), -2 a missing argument, -12 not found
// (absorbed by the builders: the attribute or column is left out), -13 bad
// data (a Boolean property whose style is no Boolean style, a node whose
// class does not match its type); errors of GetTarget and
// GetDeviceTypeByID pass unchanged.  A failure ends the whole build and
// frees what it built.  Nothing is logged; no state is kept.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class CRVCommonServiceTarget;
class CRVCommonTarget;

class RVCOMMON_EXPORT CRVDisplayPropertyMapCreator {
 public:
  CRVDisplayPropertyMapCreator();
  virtual ~CRVDisplayPropertyMapCreator();

  static const qvstd::CQVString m_strAttrNameAddress;
  static const qvstd::CQVString m_strAttrNameDeviceType;
  static const qvstd::CQVString m_strAttrNameSoftwareVersion;
  static const qvstd::CQVString m_strPasswordString;

  // The display node (and subtree) of NODE described by STYLE, owned by the
  // caller; OUT null (and 0) when the attribute is not shown.  REPORT_MODE
  // 0 builds the ordinary tree, any other value the setting-result report.
  static NRVResult::ECode CreateDPMNode(CRVCommonServiceTarget* target, CRVPropertyMap* node,
                                        CRVAttributeDisplayStyle* style, CRVDisplayPropertyMap*& out,
                                        int report_mode);
  static NRVResult::ECode SetDPMNodeValue(CRVCommonServiceTarget* target, CRVPropertyMap* node,
                                          CRVAttributeDisplayStyle* style, CRVDisplayPropertyMap* display,
                                          int report_mode);
  static NRVResult::ECode SetDPMNodeListValue(CRVCommonServiceTarget* target, CRVPropertyMapListOrStruct* node,
                                              CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapList* display,
                                              int report_mode);
  static NRVResult::ECode SetDPMNodeStructValue(CRVCommonServiceTarget* target, CRVPropertyMapListOrStruct* node,
                                                CRVAttributeDisplayStyle* style,
                                                CRVDisplayPropertyMapStruct* display, int report_mode);
  static NRVResult::ECode SetDPMNodeStringValue(CRVCommonServiceTarget* target, CRVPropertyMap* node,
                                                CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display);

  // The display text of one property type into DISPLAY.
  static NRVResult::ECode SetDPMValueString(CRVCommonServiceTarget* target, CRVPropertyMapString* node,
                                            CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display);
  static NRVResult::ECode SetDPMValueBool(CRVCommonServiceTarget* target, CRVPropertyMapBool* node,
                                          CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display);
  static NRVResult::ECode SetDPMValueNumberSigned(CRVCommonServiceTarget* target, CRVPropertyMapNumberSigned* node,
                                                  CRVAttributeDisplayStyle* style,
                                                  CRVDisplayPropertyMapString* display);
  static NRVResult::ECode SetDPMValueNumberUnsigned(CRVCommonServiceTarget* target,
                                                    CRVPropertyMapNumberUnsigned* node,
                                                    CRVAttributeDisplayStyle* style,
                                                    CRVDisplayPropertyMapString* display);
  // Time of day, or the date (style Date) or date and time (style DateTime),
  // in the user's locale; 0.0 shows empty.
  static NRVResult::ECode SetDPMValueTime(CRVCommonServiceTarget* target, CRVPropertyMapTime* node,
                                          CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display);
  static NRVResult::ECode SetDPMValueDate(CRVCommonServiceTarget* target, CRVPropertyMapTime* node,
                                          CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display);
  static NRVResult::ECode SetDPMValueDateTime(CRVCommonServiceTarget* target, CRVPropertyMapTime* node,
                                              CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display);
  // The length of the binary value.
  static NRVResult::ECode SetDPMValueBinary(CRVCommonServiceTarget* target, CRVPropertyMapBinary* node,
                                            CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display);

  // The data type of a scalar node by its style's attribute type.
  static void SetDataType(CRVDisplayPropertyMapString* display, CRVAttributeDisplayStyle* style);
  // The words of VALUE for the Boolean style TYPE; false for another type.
  static bool GetBoolDisplayStringFromValue(CRVAttributeDisplayStyle::EAttributeType type, bool value,
                                            qvstd::CQVString& text);
  // "IP Address / Host Name is not configured".
  static void GetEmptyAddressString(qvstd::CQVString& text);

  // Appends the device-type, software-version and address columns of
  // TARGET to the list or structure DISPLAY, each as STYLE's child of that
  // name describes it (no such child: no column).
  static NRVResult::ECode SetDPMTargetInfo(CRVCommonTarget* target, CRVDisplayPropertyMap* display,
                                           CRVAttributeDisplayStyle* style);
  static NRVResult::ECode SetDPMDeviceType(CRVCommonTarget* target, CRVDisplayPropertyMap* display,
                                           CRVAttributeDisplayStyle* style);
  static NRVResult::ECode SetDPMSoftwareVersion(CRVCommonTarget* target, CRVDisplayPropertyMap* display,
                                                CRVAttributeDisplayStyle* style);
  static NRVResult::ECode SetDPMAddress(CRVCommonTarget* target, CRVDisplayPropertyMap* display,
                                        CRVAttributeDisplayStyle* style);

  // The service target's name as the device-name settings ask: the
  // device-type name, the address, or both joined by ":".
  static NRVResult::ECode GetServiceTargetName(CRVCommonServiceTarget* target, qvstd::CQVString& name);

  // The first direct child named NAME: -2 for a null parent, -12 for none.
  static NRVResult::ECode GetADSNode(CRVAttributeDisplayStyle* parent, const qvstd::CQVString& name,
                                     CRVAttributeDisplayStyle*& out);
  static NRVResult::ECode GetPMNode(CRVPropertyMapListOrStruct* parent, const qvstd::CQVString& name,
                                    CRVPropertyMap*& out);
  // A new empty display node of the class for the property TYPE: -1 for a
  // type outside 1..8.
  static NRVResult::ECode CreateDPMBYType(CRVPropertyMap::EAttributeType type, const qvstd::CQVString& name,
                                          CRVDisplayPropertyMap*& out);
  // The record of a new display node (alignment 4, hidden, all zero).
  static void SetDefaultStyle(DisplayStyleTag& style);
  // A scalar's text, a list's count text; empty for anything else.
  static qvstd::CQVString GetValue(CRVDisplayPropertyMap* display);
};
