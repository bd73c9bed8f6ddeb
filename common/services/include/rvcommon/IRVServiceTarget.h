// IRVServiceTarget: one managed target inside one service.
// Declared here with the source type that the files record; the service
// framework adds the interface's operations.
#pragma once

class IRVServiceTarget {
 public:
  // Where the service target's data came from.
  enum ESourceType : int {
    Other = 0,
    Active = 1,      // read from the device
    FileLoaded = 2,
  };
};
