// The printer and scanner sub-devices.
//
// The printer hands out lists of its parts by family through six list
// steps, which the plug-in's printer supplies; of its properties only the
// start-up page and jam recovery can be written.  The scanner has two
// switches, both left unsupported for the plug-ins to serve.
#pragma once

#include <pmdbase_export.h>

#include "CPmdObject.h"
#include "NPmdProperty.h"
#include "pmdSteps.h"

class PMDBASE_EXPORT CPmdPrinter : public CPmdObject {
 public:
  explicit CPmdPrinter(CPmdDevice* device);

  EClassId get_class_id() const override { return CLASS_PRINTER; }
  // Lists of the printer's parts: the family of FAMILY (its first
  // generation) picks the list step, which gets FAMILY whole; -5 for any
  // other family and for a list that stays empty.
  long create_object_list(EClassId family, IPmcPtrList<IPmdObject>** out) const override;

 protected:
  ~CPmdPrinter() override;

  PMD_CONVERTERS

  // The list steps: add the parts of FAMILY (a family or one kind of it).
  virtual long add_channel_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const = 0;
  virtual long add_inputtray_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const = 0;
  virtual long add_outputtray_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const = 0;
  virtual long add_storage_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const = 0;
  virtual long add_supply_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const = 0;
  virtual long add_interpreter_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const = 0;

  PMD_GET_STEPS(lifeCount, = 0)
  PMD_GET_STEPS(maxResolution, = 0)
  PMD_GET_STEPS(duplexUnit, = 0)
  PMD_GET_STEPS(romVersion, )
  PMD_ALL_STEPS(startupPage, )
  PMD_GET_STEPS(colorMode, )
  PMD_ALL_STEPS(jamRecovery, )
  PMD_GET_STEPS(maxPrintSpeed, )
};

class PMDBASE_EXPORT CPmdScanner : public CPmdObject {
 public:
  explicit CPmdScanner(CPmdDevice* device);

  EClassId get_class_id() const override { return CLASS_SCANNER; }

 protected:
  ~CPmdScanner() override;

  PMD_CONVERTERS

  PMD_ALL_STEPS(salutationStatus, )
  PMD_ALL_STEPS(ftpClientStatus, )
};
