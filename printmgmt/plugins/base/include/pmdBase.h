// The plug-in base of the device side: the object model's base classes,
// the device, its factory and table, the add-on manager and the MIB helpers.
#pragma once

#include <pmdbase_export.h>

#include "CPmdAddOnManager.h"
#include "CPmdAsnOidString.h"
#include "CPmdChannel.h"
#include "CPmdDevice.h"
#include "CPmdDeviceFactory.h"
#include "CPmdJobList.h"
#include "CPmdNetwork.h"
#include "CPmdObject.h"
#include "CPmdPrinter.h"
#include "CPmdPrinterError.h"
#include "CPmdPrinterJob.h"
#include "CPmdPrinterParts.h"
#include "CPmdSystemFault.h"
#include "CPmdUtf8AnsiString.h"
#include "IPmdPrinterStatus.h"
#include "NPmdMIBUtility.h"
#include "NPmdProperty.h"
#include "pmdClock.h"

extern "C" {
// New empty lists that keep the pointers they are given and end each
// element they drop (null when out of memory).
PMDBASE_EXPORT IPmcPtrList<IPmdObject>* pmd_create_object_list();
PMDBASE_EXPORT IPmcPtrList<IPmdPrinterError>* pmd_create_printer_error_list();
PMDBASE_EXPORT IPmcPtrList<IPmdSystemFault>* pmd_create_system_fault_list();
PMDBASE_EXPORT IPmcPtrList<IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer>* pmd_create_console_display_buffer_list();
}
