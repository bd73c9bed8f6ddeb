// What the device-access and reboot parts of the function-target base
// share.
#pragma once

#include <functional>
#include <initializer_list>

class IKORRINiManagement;
namespace NVxmi {
class ISoapParameter;
}

namespace rvcommon::detail {

// The status-configuration object that holds the SSL attributes.
inline constexpr const char* kRootNamespace = "urn:tarnwelby:names:vxm:1.0:management:root";

// Asks PARAMETER's device for the attributes NAMES of the object
// NAME_SPACE; VISIT hears each attribute answered (name, value, the value
// possibly null).  False when the request could not be made or failed.
bool AskStatusAttributes(IKORRINiManagement* factory, const NVxmi::ISoapParameter* parameter, const char* name_space,
                         std::initializer_list<const char*> names,
                         const std::function<void(const char*, const char*)>& visit);

// Keeps the module that made OBJECT (an add-on's factory) mapped for the
// life of the process: a connection is opened for each operation, and
// mapping the add-on and the libraries it brings anew each time costs more
// than the operation's requests.
void KeepModuleOf(const void* object);

// An "SSLPort" value: a decimal number from 0 to 65535; none or an empty
// text is 0.  False for anything else.
bool ReadSslPort(const char* text, unsigned short& out);

}  // namespace rvcommon::detail
