// The plug-in base of the device side: the object model's base classes,
// the device, its factory and table, the add-on manager and the MIB helpers.
#pragma once

#include <pmdbase_export.h>

#include "CPmdAddOnManager.h"
#include "CPmdAsnOidString.h"
#include "CPmdDevice.h"
#include "CPmdDeviceFactory.h"
#include "CPmdObject.h"
#include "CPmdUtf8AnsiString.h"
#include "NPmdMIBUtility.h"
#include "pmdClock.h"

extern "C" {
// A new empty list of objects that ends each element with its destroy().
PMDBASE_EXPORT IPmcPtrList<IPmdObject>* pmd_create_object_list();
}
