// IRVServiceTarget: one managed target inside one service.
// Declared here with the source type that the files record and the
// operations the library's own classes call; the service framework adds the
// interface's other operations.
#pragma once

class IRVEventObserver;

class IRVServiceTarget {
 public:
  // Where the service target's data came from.
  enum ESourceType : int {
    Other = 0,
    Active = 1,      // read from the device
    FileLoaded = 2,
  };

  // The observer the service target was initialised with, or null.
  virtual IRVEventObserver* GetEventObserver() const = 0;

 protected:
  ~IRVServiceTarget() = default;
};
