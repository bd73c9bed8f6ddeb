// CRVSNMPContext: the SNMP settings of a managed target.
// Declared here with the SNMP mode that the files record; the service
// framework adds the settings themselves.
#pragma once

class CRVSNMPContext {
 public:
  enum RVSNMPMode : int {
    SNMPV1 = 0,
    SNMPV3 = 1,
  };
};
