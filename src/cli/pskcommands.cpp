// vellum-cli psk31 encode | decode: the PSK31 engine on WAV files.

#include "cli.h"
#include "outputcheck.h"

#include "station/psk/pskengine.h"
#include "station/psk/psktools.h"
#include "station/psk/wavfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace vellum::cli {

namespace {

constexpr int LowestAudioHz = 100;
constexpr int HighestAudioHz = 3900;

/// A reader's message without the file name it starts with ("FILE: not a WAV file").
std::string withoutFileName(const std::string &message, const std::string &file)
{
    return message.rfind(file + ": ", 0) == 0 ? message.substr(file.size() + 2) : message;
}

int encodeCommand(CliContext &context)
{
    std::string out = context.takeOption("--wav");
    int freq = context.takeNumber("--freq", 1000, LowestAudioHz, HighestAudioHz);
    int rate = context.takeNumber("--rate", 8000, 8000, 48000);
    bool qpsk = context.takeFlag("--qpsk");
    const std::string text = context.text(0, "text");
    if (out.empty())
        throw CliError("--wav OUT is missing");
    CommandOutputs("psk31 encode").Check(out);
    psk::WavSound sound;
    sound.sampleRate = rate;
    sound.samples = psk::EncodeText(text, rate, freq, qpsk ? psk::PskMode::QpskUsb : psk::PskMode::Bpsk);
    try {
        psk::WriteWav(out, sound);
    } catch (const std::runtime_error &error) {
        throw CliError(error.what());
    }
    std::cout << "{\"wav\":" << JsonUtf8String(out) << ",\"samples\":" << sound.samples.size() << ",\"rate\":" << rate
              << ",\"freq_hz\":" << freq << "}\n";
    return 0;
}

/// The sound of a WAV file; a CliError says why the file gives none: missing, a
/// folder, unreadable (the system's reason) or no WAV file (what is wrong with it).
psk::WavSound readWavFile(const std::string &file)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        throw CliError(file + ": no such file");
    if (std::filesystem::is_directory(status))
        throw CliError(file + ": is a folder, not a WAV file");
    if (!std::ifstream(file, std::ios::binary)) {
        const int error = errno;
        throw CliError(file + ": cannot be read (" + std::strerror(error) + ")");
    }
    try {
        return psk::ReadWav(file);
    } catch (const std::exception &error) {
        const std::string why = withoutFileName(error.what(), file);
        if (why == "not a WAV file")
            throw CliError(file + ": not a WAV file (" +
                           (std::filesystem::file_size(file, ec) == 0 ? "it is empty" : "no RIFF WAVE header") + ")");
        throw CliError(file + ": cannot be read as a WAV file: " + why);
    }
}

int decodeCommand(CliContext &context)
{
    double freq = context.takeReal("--freq", 0, LowestAudioHz, HighestAudioHz);
    bool qpsk = context.takeFlag("--qpsk");
    const std::string &file = context.arg(0, "WAV file");
    psk::WavSound sound = readWavFile(file);
    psk::DecodeOptions options;
    options.mode = qpsk ? psk::PskMode::QpskUsb : psk::PskMode::Bpsk;
    if (freq > 0 && freq >= sound.sampleRate / 2.0)
        throw CliError("--freq " + std::to_string(static_cast<int>(freq)) + " Hz is above what " + file + " holds (" +
                       std::to_string(sound.sampleRate) + " samples a second carry up to " +
                       std::to_string(sound.sampleRate / 2) + " Hz)");
    options.frequency = freq > 0 ? freq : psk::StrongestSignal(sound.samples, sound.sampleRate);
    if (options.frequency <= 0)
        throw CliError(file + ": no signal found");
    const std::string text = psk::DecodeSound(sound.samples, sound.sampleRate, options);
    std::cout << "{\"wav\":" << JsonUtf8String(file) << ",\"freq_hz\":" << options.frequency
              << ",\"mode\":" << (qpsk ? "\"QPSK\"" : "\"BPSK\"") << ",\"text\":" << JsonString(text) << "}\n";
    return 0;
}

} // namespace

VELLUM_CLI_COMMAND("psk31 encode", "psk31 encode TEXT --wav OUT [--freq HZ] [--rate HZ] [--qpsk]", encodeCommand);
VELLUM_CLI_COMMAND("psk31 decode", "psk31 decode IN.wav [--freq HZ] [--qpsk]", decodeCommand);

} // namespace vellum::cli
