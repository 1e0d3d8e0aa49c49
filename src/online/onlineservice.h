#pragma once
// The online logbooks the program uploads QSOs to, with the stable names that
// files and commands use for them ("clublog", "qrz", "wavelog").

#include <array>
#include <optional>
#include <string_view>

namespace vellum {

enum class OnlineService { ClubLog, Qrz, Wavelog };

inline constexpr std::array<OnlineService, 3> AllOnlineServices = {OnlineService::ClubLog, OnlineService::Qrz,
                                                                   OnlineService::Wavelog};

/// The stable name: "clublog", "qrz" or "wavelog".
std::string_view OnlineServiceName(OnlineService service);
/// The name the user reads: "Club Log", "QRZ.com", "Wavelog".
std::string_view OnlineServiceTitle(OnlineService service);
/// The service of a stable name (in any case); nothing for any other text.
std::optional<OnlineService> OnlineServiceFromName(std::string_view name);

} // namespace vellum
