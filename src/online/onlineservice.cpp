#include "online/onlineservice.h"

#include <algorithm>
#include <cctype>

namespace vellum {

std::string_view OnlineServiceName(OnlineService service)
{
    switch (service) {
    case OnlineService::ClubLog: return "clublog";
    case OnlineService::Qrz: return "qrz";
    case OnlineService::Wavelog: return "wavelog";
    }
    return "";
}

std::string_view OnlineServiceTitle(OnlineService service)
{
    switch (service) {
    case OnlineService::ClubLog: return "Club Log";
    case OnlineService::Qrz: return "QRZ.com";
    case OnlineService::Wavelog: return "Wavelog";
    }
    return "";
}

std::optional<OnlineService> OnlineServiceFromName(std::string_view name)
{
    auto sameLetters = [](std::string_view a, std::string_view b) {
        return std::ranges::equal(a, b, [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (OnlineService service : AllOnlineServices)
        if (sameLetters(name, OnlineServiceName(service)))
            return service;
    return std::nullopt;
}

} // namespace vellum
