// The installed product driven through its own windows, for the tests that
// exercise it end to end: an installation in a private prefix (cmake
// --install of this build), private settings and data folders, and tleframe
// started offscreen with the UI driver loaded (see fd/uidriver.h).
#pragma once

#include "fd/devicesim.h"
#include "fd/testsupport.h"
#include "fd/uidriver.h"

#include <memory>
#include <string>

namespace fd::e2e {

// The product installed under ROOT/prefix; its machine settings in
// ROOT/prefix/etc/fleetdesk (as a private installation keeps them).  Throws
// with cmake's output when the installation fails.
class Installation {
 public:
  explicit Installation(const std::string& root);
  const std::string& prefix() const { return prefix_; }
  std::string etc() const { return prefix_ + "/etc/fleetdesk"; }
  std::string share() const { return prefix_ + "/share/fleetdesk"; }
  // The main program's data folder the installation recorded.
  std::string data() const { return prefix_ + "/var/lib/fleetdesk"; }
  // The installed factory value of the secret setting NAME ("Owner.Setting").
  std::string secret_default(const std::string& name) const;

 private:
  std::string prefix_;
};

// tleframe of INSTALLATION for a user whose settings and data live below
// HOME, with the driver listening in HOME.  The environment of this process
// is pointed at the installation first (the build tree's module and share
// folders dropped), so that peers started later see the same.
class Frame {
 public:
  Frame(const Installation& installation, const std::string& home);
  ~Frame();
  uidriver::Client& ui() { return ui_; }
  // Answers the login with the installation's default password and waits
  // for the main window; false (with what was seen in *WHY) otherwise.
  bool LogIn(std::string* why);
  // Saves a screenshot of WINDOW as NAME.png in the screenshot folder.
  bool Shot(const QString& window, const std::string& name);
  // Closes the main window, answering the exit question with "No"; true
  // when the program ended by itself with status 0 (else what was seen in
  // *WHY).
  bool Quit(std::string* why);
  std::string log() const;
  // The folder below which the program keeps its settings, data and
  // temporary files.
  const std::string& home() const { return home_; }
  // The open windows and the texts of the modal one, for failure messages.
  std::string Scene();

 private:
  const Installation& installation_;
  std::string home_;
  std::unique_ptr<fd::test::Process> process_;
  uidriver::Client ui_;
};

// The folder the screenshots go to: e2e/ beside the test program.
std::string ShotFolder();

// Lets MANAGEMENT (a device's management service) serve the program of
// INSTALLATION as a device it manages: the installation's two accounts, and
// accounting off so that every template belongs to everyone.
void ServeInstallation(fd::test::DeviceSimulator& management, const Installation& installation);

// The snmpsim records of a device of the KCMI family: the KCMI plug-in's test
// device with the QVCMI device's variables (converted in SCRATCH with the MIB
// catalogue of INSTALLATION) and OVERLAY on top, in OID order as snmpsim
// wants them (a later line replaces an earlier one of the same OID); empty,
// with the reason in *WHY, when a conversion fails.
std::string KcmiDeviceRecords(const Installation& installation, const std::string& scratch,
                              const std::string& overlay, std::string* why);

}  // namespace fd::e2e
