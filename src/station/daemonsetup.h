#pragma once
// The hamlib daemons the program runs for the radio and the rotator: their
// settings (a file beside the configuration), the command that starts them, the
// list of models their "-l" option prints, and the serial devices present.

#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// Which daemon: rigctld for the radio, rotctld for the rotator.
enum class DaemonKind { Radio, Rotator };

/// One line of "rigctl -l" / "rotctl -l".
struct DaemonModel {
    int number = 0;
    std::string manufacturer;
    std::string model;
    /// "1  Hamlib Dummy": what the model list shows and what its filter searches.
    std::string Caption() const;
};
/// The models of a "-l" listing, in its order; lines that are no model are passed over.
std::vector<DaemonModel> ParseDaemonModels(std::string_view listing);
/// The models whose caption holds every blank-separated word of filter, ignoring case.
std::vector<DaemonModel> FilterDaemonModels(const std::vector<DaemonModel> &models, std::string_view filter);

/// What the program starts for one daemon. A model of 0 starts nothing: the
/// program only talks to whatever answers at the address.
struct DaemonSettings {
    int model = 0;
    int speed = 0; ///< serial speed of the device; 0: the daemon's own default
    std::string address;
    bool operator==(const DaemonSettings &) const = default;
};
struct DaemonSettingsFile {
    DaemonSettings radio; ///< an empty address: the radio definition's own
    DaemonSettings rotator{0, 0, ""}; ///< the rotator's address stays in the configuration (Rotator_Message)
    bool operator==(const DaemonSettingsFile &) const = default;
};
/// "SAVE/DAEMONS.INI".
std::string DaemonSettingsFileName();
/// The settings of file; a missing file or key gives the defaults.
DaemonSettingsFile LoadDaemonSettings(const std::string &file);
/// Writes the settings (through the INI file's safe rewrite); throws EFileError.
void SaveDaemonSettings(const DaemonSettingsFile &settings, const std::string &file);

/// "rigctld" or "rotctld", and the listing program "rigctl" or "rotctl".
const char *DaemonProgram(DaemonKind kind);
const char *DaemonListProgram(DaemonKind kind);
/// The arguments that start the daemon of settings on device, listening on host:port.
std::vector<std::string> DaemonArguments(const DaemonSettings &settings, const std::string &device,
                                         const std::string &host, int port);

/// Whether the daemon's model drives a device of its own (the "-r DEVICE" it is started
/// with): every model but the dummy and network ones of hamlib's first backend.
bool DaemonModelUsesDevice(DaemonKind kind, int model);
/// Why device cannot serve as a daemon's serial port ("/dev/ttyUSB0 does not exist",
/// "/dev/ttyUSB0 cannot be opened: Permission denied"); empty when it can.
std::string SerialDeviceProblem(const std::string &device);

/// The serial devices present under devRoot ("/dev" on a running system):
/// the names of devRoot/serial/by-id when it has any, else the ttyS, ttyUSB, ttyACM
/// and ttyAMA devices; full paths, sorted.
std::vector<std::string> ListSerialDevices(const std::string &devRoot);
/// The directory the program's device lists scan: "/dev" unless set (tests set a directory of their own).
const std::string &SerialDeviceRoot();
void SetSerialDeviceRoot(std::string devRoot);

} // namespace vellum
