#include "qslsettings.h"

#include "callbook/onlinecallbook.h"
#include "logstore/paths.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace vellum {

namespace {

struct TextKey {
    const char *key;
    std::string QslServiceSettings::*field;
};

constexpr TextKey TextKeys[] = {
    {"lotw_user", &QslServiceSettings::lotwUser},
    {"lotw_password", &QslServiceSettings::lotwPassword},
    {"eqsl_user", &QslServiceSettings::eqslUser},
    {"eqsl_password", &QslServiceSettings::eqslPassword},
    {"eqsl_nickname", &QslServiceSettings::eqslNickname},
    {"station_location", &QslServiceSettings::stationLocation},
    {"tqsl", &QslServiceSettings::tqslProgram},
    {"lotw_url", &QslServiceSettings::lotwUrl},
    {"eqsl_url", &QslServiceSettings::eqslUrl},
    {"lotw_since", &QslServiceSettings::lotwSince},
    {"eqsl_since", &QslServiceSettings::eqslSince},
};

std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

} // namespace

std::string QslSettingsFileName() { return SaveDir() + "/QSLSERV.CFG"; }

QslServiceSettings LoadQslSettings(const std::string &fileName)
{
    QslServiceSettings settings;
    ReadSettingLines(fileName, [&settings](std::string_view key, const std::string &value) {
        for (const TextKey &text : TextKeys)
            if (key == text.key)
                settings.*text.field = value;
        if (key == "timeout") {
            int seconds = std::atoi(value.c_str());
            settings.timeoutSeconds = seconds >= 5 && seconds <= 3600 ? seconds : 120;
        }
    });
    if (settings.tqslProgram.empty())
        settings.tqslProgram = "tqsl";
    return settings;
}

void SaveQslSettings(const QslServiceSettings &settings, const std::string &fileName)
{
    std::string text;
    for (const TextKey &key : TextKeys)
        text += std::string(key.key) + "=" + oneLine(settings.*key.field) + "\n";
    text += "timeout=" + std::to_string(settings.timeoutSeconds) + "\n";
    WritePrivateFile(fileName, text);
}

} // namespace vellum
