// The administrator's day, its last part: a job template carried from one
// device to another through a file, and the job-template service's settings
// carried into a fresh installation, both through the installed tleframe's
// own commands and windows (see scenario_test.cpp for the day's start).
#pragma once

#include "e2e_support.h"

#include <fd/devicesim.h>

#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fd::e2e {

// What the scenario has set up when the transfers start: tleframe logged in
// with two devices of the same model in the job-template service, each
// served by a device simulator.
struct TransferScene {
  const Installation& installation;
  // The running tleframe; the transfers end with the fresh installation's
  // tleframe in its place (the first one has ended).
  std::unique_ptr<Frame>& frame;
  std::string scratch;  // a folder of the test's own for the files
  fd::test::DeviceSimulator& first;
  fd::test::DeviceSimulator& second;
  QString first_device;  // the first device's tree label
  std::string first_address, second_address;
  std::string device_type;  // the devices' type (OID)
  // The first device's templates to carry, and the passwords they hold.
  std::vector<QString> templates;
  std::vector<std::string> template_secrets;
  // Element and value of the first template's setting as its last edit on
  // the first device left it: the carried file and the second device's copy
  // hold that version.
  std::pair<std::string, std::string> edited;
};

// Exports each of the first device's templates to a file with the
// template's export command, checks that no password went into the files,
// imports the files on the second device and saves them there; both
// simulators then hold them.
void CarryTemplate(TransferScene& scene);

// Sets the second device's communication settings, exports the service's
// settings, ends tleframe, starts it over the same installation with
// settings and data folders of its own, imports the settings file into the
// empty service and checks that every device, its label, its list values,
// its templates and its communication settings are back.
void CarrySettings(TransferScene& scene);

}  // namespace fd::e2e
