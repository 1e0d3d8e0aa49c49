#include "daemonsetup.h"

#include "config/inifile.h"
#include "logstore/paths.h"
#include "logstore/trim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace vellum {

namespace {

namespace fs = std::filesystem;

std::string &deviceRoot()
{
    static std::string root = "/dev";
    return root;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view column(std::string_view line, std::size_t from, std::size_t to)
{
    if (from >= line.size())
        return {};
    return Trim(line.substr(from, to == std::string_view::npos ? to : to - from));
}

void readSettings(const TIniFile &ini, std::string_view section, DaemonSettings &settings)
{
    settings.model = std::clamp(ini.ReadInteger(section, "MODEL", settings.model), 0, 999999);
    settings.speed = std::clamp(ini.ReadInteger(section, "SPEED", settings.speed), 0, 4000000);
    settings.address = ini.ReadString(section, "ADDRESS", settings.address).substr(0, 60);
}

void writeSettings(TIniFile &ini, std::string_view section, const DaemonSettings &settings)
{
    ini.WriteInteger(section, "MODEL", settings.model);
    ini.WriteInteger(section, "SPEED", settings.speed);
    ini.WriteString(section, "ADDRESS", settings.address);
}

} // namespace

std::string DaemonModel::Caption() const { return std::to_string(number) + "  " + manufacturer + " " + model; }

std::vector<DaemonModel> ParseDaemonModels(std::string_view listing)
{
    std::vector<DaemonModel> models;
    std::size_t manufacturerAt = std::string_view::npos, modelAt = 0, versionAt = 0;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find(" #") != std::string_view::npos && line.find("Mfg") != std::string_view::npos) {
            manufacturerAt = line.find("Mfg");
            modelAt = line.find("Model");
            versionAt = line.find("Version");
            continue;
        }
        if (manufacturerAt == std::string_view::npos || modelAt == std::string_view::npos || modelAt < manufacturerAt)
            continue;
        std::string_view number = Trim(line.substr(0, std::min(manufacturerAt, line.size())));
        DaemonModel model;
        auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), model.number);
        if (error != std::errc() || rest != number.data() + number.size() || model.number <= 0)
            continue;
        model.manufacturer = std::string(column(line, manufacturerAt, modelAt));
        model.model = std::string(column(line, modelAt, versionAt));
        if (!model.model.empty())
            models.push_back(std::move(model));
    }
    return models;
}

std::vector<DaemonModel> FilterDaemonModels(const std::vector<DaemonModel> &models, std::string_view filter)
{
    std::vector<std::string> words;
    std::string lowFilter = lowered(filter);
    for (std::size_t at = 0; at < lowFilter.size();) {
        std::size_t end = lowFilter.find(' ', at);
        if (end == std::string::npos)
            end = lowFilter.size();
        if (end > at)
            words.push_back(lowFilter.substr(at, end - at));
        at = end + 1;
    }
    std::vector<DaemonModel> kept;
    for (const DaemonModel &model : models) {
        const std::string caption = lowered(model.Caption());
        if (std::ranges::all_of(words, [&](const std::string &word) { return caption.find(word) != std::string::npos; }))
            kept.push_back(model);
    }
    return kept;
}

std::string DaemonSettingsFileName() { return SaveDir() + "/DAEMONS.INI"; }

DaemonSettingsFile LoadDaemonSettings(const std::string &file)
{
    DaemonSettingsFile settings;
    const TIniFile ini(file);
    readSettings(ini, "RADIO", settings.radio);
    readSettings(ini, "ROTATOR", settings.rotator);
    return settings;
}

void SaveDaemonSettings(const DaemonSettingsFile &settings, const std::string &file)
{
    TIniFile ini(file);
    writeSettings(ini, "RADIO", settings.radio);
    writeSettings(ini, "ROTATOR", settings.rotator);
    ini.UpdateFile();
}

const char *DaemonProgram(DaemonKind kind) { return kind == DaemonKind::Radio ? "rigctld" : "rotctld"; }
const char *DaemonListProgram(DaemonKind kind) { return kind == DaemonKind::Radio ? "rigctl" : "rotctl"; }

std::vector<std::string> DaemonArguments(const DaemonSettings &settings, const std::string &device,
                                         const std::string &host, int port)
{
    std::vector<std::string> arguments = {"-m", std::to_string(settings.model)};
    if (!device.empty())
        arguments.insert(arguments.end(), {"-r", device});
    if (settings.speed > 0)
        arguments.insert(arguments.end(), {"-s", std::to_string(settings.speed)});
    // The daemon listens where the program looks for it.
    arguments.insert(arguments.end(), {"-T", host == "localhost" ? "127.0.0.1" : host, "-t", std::to_string(port)});
    return arguments;
}

bool DaemonModelUsesDevice(DaemonKind kind, int model)
{
    // hamlib numbers a model as backend x 1000 (rigs) or x 100 (rotators) + its number;
    // backend 0 holds the dummies and the network models.
    return model >= (kind == DaemonKind::Radio ? 1000 : 100);
}

std::string SerialDeviceProblem(const std::string &device)
{
    if (device.empty())
        return "no device is set for the port";
    std::error_code error;
    const fs::file_status status = fs::status(device, error);
    if (!fs::exists(status))
        return device + " does not exist";
    if (fs::is_directory(status))
        return device + " is a directory, not a serial device";
    if (::access(device.c_str(), R_OK | W_OK) != 0)
        return device + " cannot be opened: " + std::strerror(errno);
    return {};
}

std::vector<std::string> ListSerialDevices(const std::string &devRoot)
{
    std::vector<std::string> devices;
    std::error_code error;
    for (auto it = fs::directory_iterator(fs::path(devRoot) / "serial" / "by-id", error);
         !error && it != fs::directory_iterator(); it.increment(error))
        devices.push_back(it->path().string());
    if (devices.empty()) {
        for (auto it = fs::directory_iterator(devRoot, error); !error && it != fs::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            for (std::string_view stem : {"ttyS", "ttyUSB", "ttyACM", "ttyAMA"})
                if (name.size() > stem.size() && name.starts_with(stem) &&
                    std::isdigit(static_cast<unsigned char>(name[stem.size()])))
                    devices.push_back(it->path().string());
        }
    }
    std::ranges::sort(devices);
    return devices;
}

const std::string &SerialDeviceRoot() { return deviceRoot(); }
void SetSerialDeviceRoot(std::string devRoot) { deviceRoot() = std::move(devRoot); }

} // namespace vellum
