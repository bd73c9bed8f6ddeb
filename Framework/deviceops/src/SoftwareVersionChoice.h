// The software version that the device-type dialogs preselect.
#pragma once

#include <rvcommon/CRVDeviceVersion.h>
#include <rvcommon/CRVSoftwareVersionOrganizer.h>

#include <qvstd/CQVString.h>

namespace deviceops {

// The row of DEVICE's software versions to select: the first whose text is
// WANTED (an empty text is wanted too: the primary product id of a model
// whose device type is its device version itself has one), else the row the
// device version names as its default.
inline int PreselectedSoftwareVersion(CRVDeviceVersion* device, const qvstd::CQVString& wanted) {
  for (int i = 0; i < device->GetSoftwareVersionCount(); ++i)
    if (const CRVSoftwareVersion* software = device->GetSoftwareVersion(i); software && software->GetSoftwareVersion() == wanted)
      return i;
  return CRVDeviceVersion::DefaultIndexAdjust(device);
}

}  // namespace deviceops
