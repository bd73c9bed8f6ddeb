// SNMPv3 settings of a managed target as the framework's files record them.
#pragma once

namespace NPmsSnmpPacket {

enum EAuthProtocol : int { AuthProtocolUnknown = -1, AuthNone = 0, MD5 = 1, SHA1 = 2 };
enum EPrivProtocol : int { PrivProtocolUnknown = -1, PrivNone = 0, CBC_DES = 1, AES128 = 2 };
enum ESecurityLevel : int { SecurityLevelUnknown = -1, NoAuthNoPriv = 0, AuthNoPriv = 1, AuthPriv = 2 };

}  // namespace NPmsSnmpPacket
