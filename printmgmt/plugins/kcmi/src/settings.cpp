// The KCMI device's default secrets.
#include "kcmi_settings.h"

namespace pmdkcmi {

CDefaultSecrets default_secrets() {
  return CDefaultSecrets{"qvDeviceAdm", "Pvoter", "ga5trobeWisOLentaMuc", "bo7klimaQuenoRVadiLe"};
}

}  // namespace pmdkcmi
