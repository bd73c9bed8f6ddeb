#include "deviceops/CRVDeviceTypeQuestion.h"

#include <fd/ui.h>

#include <string>

int CRVDeviceSpecifyDlg::AskDeviceType(const qvstd::CQVString& device_type, const qvstd::CQVString& address,
                                       int /*upgrade_type*/, qvstd::CQVString& chosen) {
  const std::string text = std::string("Device type of ") + address.c_str() + ": " + device_type.c_str();
  switch (fd::ui::message_box(nullptr, text, "Device Type", fd::ui::MB_OKCANCEL)) {
    case fd::ui::IDOK:
      chosen = device_type;
      return 1;
    case fd::ui::IDCANCEL:
      return 2;
    default:
      return -1;
  }
}
