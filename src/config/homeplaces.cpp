#include "config/homeplaces.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace vellum {

namespace {

// The places are the principal cities of the territories' time zones, as the tz
// database (zone.tab, public domain) gives their positions; where a territory
// has several zones, the zone of its capital or largest city. A place on the
// edge of a subsquare (a whole number of 5 minutes east or 2.5 minutes north) is
// moved 0.0001 degrees north or east into the subsquare beyond, so that its
// locator, computed from the position, does not depend on rounding.
constexpr std::array Places = {
    HomePlace{"AD", "JN02sm", 42.5001, 1.5167},     // Europe/Andorra
    HomePlace{"AE", "LL75ph", 25.3000, 55.3000},    // Asia/Dubai
    HomePlace{"AF", "MM44om", 34.5167, 69.2000},    // Asia/Kabul
    HomePlace{"AG", "FK97cb", 17.0500, -61.8000},   // America/Antigua
    HomePlace{"AI", "FK88le", 18.2000, -63.0667},   // America/Anguilla
    HomePlace{"AL", "JN91wi", 41.3334, 19.8334},    // Europe/Tirane
    HomePlace{"AM", "LN20ge", 40.1833, 44.5001},    // Asia/Yerevan
    HomePlace{"AO", "JI61oe", -8.8000, 13.2333},    // Africa/Luanda
    HomePlace{"AQ", "RB32he", -77.8332, 166.6000},  // Antarctica/McMurdo
    HomePlace{"AR", "GF05sj", -34.6000, -58.4500},  // America/Argentina/Buenos_Aires
    HomePlace{"AS", "AH45pr", -14.2667, -170.7000}, // Pacific/Pago_Pago
    HomePlace{"AT", "JN88ef", 48.2167, 16.3334},    // Europe/Vienna
    HomePlace{"AU", "QF56od", -33.8667, 151.2167},  // Australia/Sydney
    HomePlace{"AW", "FK52am", 12.5001, -69.9667},   // America/Aruba
    HomePlace{"AX", "JP90xc", 60.1000, 19.9500},    // Europe/Mariehamn
    HomePlace{"AZ", "LN40wj", 40.3833, 49.8500},    // Asia/Baku
    HomePlace{"BA", "JN93fu", 43.8667, 18.4168},    // Europe/Sarajevo
    HomePlace{"BB", "GK03ec", 13.1000, -59.6167},   // America/Barbados
    HomePlace{"BD", "NL53fr", 23.7167, 90.4168},    // Asia/Dhaka
    HomePlace{"BE", "JO20eu", 50.8334, 4.3334},     // Europe/Brussels
    HomePlace{"BF", "IK92fi", 12.3667, -1.5167},    // Africa/Ouagadougou
    HomePlace{"BG", "KN12pq", 42.6833, 23.3167},    // Europe/Sofia
    HomePlace{"BH", "LL56hj", 26.3833, 50.5834},    // Asia/Bahrain
    HomePlace{"BI", "KI46qo", -3.3833, 29.3667},    // Africa/Bujumbura
    HomePlace{"BJ", "JJ16hl", 6.4833, 2.6167},      // Africa/Porto-Novo
    HomePlace{"BL", "FK87nv", 17.8833, -62.8500},   // America/St_Barthelemy
    HomePlace{"BM", "FM72og", 32.2833, -64.7667},   // Atlantic/Bermuda
    HomePlace{"BN", "OJ74lw", 4.9333, 114.9168},    // Asia/Brunei
    HomePlace{"BO", "FH53wm", -16.4999, -68.1500},  // America/La_Paz
    HomePlace{"BQ", "FK52ud", 12.1508, -68.2767},   // America/Kralendijk
    HomePlace{"BR", "GG66ql", -23.5333, -46.6167},  // America/Sao_Paulo
    HomePlace{"BS", "FL15hc", 25.0834, -77.3500},   // America/Nassau
    HomePlace{"BT", "NL47tl", 27.4667, 89.6500},    // Asia/Thimphu
    HomePlace{"BW", "KG25xi", -24.6500, 25.9168},   // Africa/Gaborone
    HomePlace{"BY", "KO33sv", 53.9000, 27.5667},    // Europe/Minsk
    HomePlace{"BZ", "EK57vm", 17.5001, -88.2000},   // America/Belize
    HomePlace{"CA", "FN03hp", 43.6500, -79.3833},   // America/Toronto
    HomePlace{"CC", "NH87lu", -12.1666, 96.9168},   // Indian/Cocos
    HomePlace{"CD", "JI75pq", -4.3000, 15.3000},    // Africa/Kinshasa
    HomePlace{"CF", "JJ94hi", 4.3667, 18.5834},     // Africa/Bangui
    HomePlace{"CG", "JI75pr", -4.2667, 15.2833},    // Africa/Brazzaville
    HomePlace{"CH", "JN47gj", 47.3833, 8.5333},     // Europe/Zurich
    HomePlace{"CI", "IJ75xh", 5.3167, -4.0333},     // Africa/Abidjan
    HomePlace{"CK", "BG08cs", -21.2333, -159.7667}, // Pacific/Rarotonga
    HomePlace{"CL", "FF46qn", -33.4500, -70.6666},  // America/Santiago
    HomePlace{"CM", "JJ44ub", 4.0500, 9.7000},      // Africa/Douala
    HomePlace{"CN", "PM01rf", 31.2333, 121.4667},   // Asia/Shanghai
    HomePlace{"CO", "FJ24xo", 4.6000, -74.0832},    // America/Bogota
    HomePlace{"CR", "EJ79xw", 9.9333, -84.0832},    // America/Costa_Rica
    HomePlace{"CU", "EL83td", 23.1333, -82.3667},   // America/Havana
    HomePlace{"CV", "HK84fw", 14.9168, -23.5167},   // Atlantic/Cape_Verde
    HomePlace{"CW", "FK52me", 12.1833, -68.9999},   // America/Curacao
    HomePlace{"CX", "OH29uo", -10.4166, 105.7167},  // Indian/Christmas
    HomePlace{"CY", "KM65qe", 35.1668, 33.3667},    // Asia/Nicosia
    HomePlace{"CZ", "JO70fc", 50.0834, 14.4333},    // Europe/Prague
    HomePlace{"DE", "JO62qm", 52.5001, 13.3667},    // Europe/Berlin
    HomePlace{"DJ", "LK11no", 11.6000, 43.1500},    // Africa/Djibouti
    HomePlace{"DK", "JO65hq", 55.6668, 12.5834},    // Europe/Copenhagen
    HomePlace{"DM", "FK95hh", 15.3000, -61.4000},   // America/Dominica
    HomePlace{"DO", "FK58bl", 18.4667, -69.9000},   // America/Santo_Domingo
    HomePlace{"DZ", "JM16ms", 36.7833, 3.0500},     // Africa/Algiers
    HomePlace{"EC", "FI07cu", -2.1666, -79.8332},   // America/Guayaquil
    HomePlace{"EE", "KO29jk", 59.4168, 24.7501},    // Europe/Tallinn
    HomePlace{"EG", "KM50pb", 30.0500, 31.2501},    // Africa/Cairo
    HomePlace{"EH", "IL37jd", 27.1500, -13.2000},   // Africa/El_Aaiun
    HomePlace{"ER", "KK95ki", 15.3334, 38.8833},    // Africa/Asmara
    HomePlace{"ES", "IN80dj", 40.4000, -3.6833},    // Europe/Madrid
    HomePlace{"ET", "KJ99ia", 9.0333, 38.7000},     // Africa/Addis_Ababa
    HomePlace{"FI", "KP20le", 60.1668, 24.9667},    // Europe/Helsinki
    HomePlace{"FJ", "RH91fu", -18.1333, 178.4168},  // Pacific/Fiji
    HomePlace{"FK", "GD18bh", -51.7000, -57.8500},  // Atlantic/Stanley
    HomePlace{"FM", "QJ96cx", 6.9667, 158.2167},    // Pacific/Pohnpei
    HomePlace{"FO", "IP62oa", 62.0167, -6.7667},    // Atlantic/Faroe
    HomePlace{"FR", "JN18eu", 48.8667, 2.3334},     // Europe/Paris
    HomePlace{"GA", "JJ40rj", 0.3833, 9.4500},      // Africa/Libreville
    HomePlace{"GB", "IO91wm", 51.5083, -0.1253},    // Europe/London
    HomePlace{"GD", "FK92db", 12.0500, -61.7499},   // America/Grenada
    HomePlace{"GE", "LN21jr", 41.7167, 44.8167},    // Asia/Tbilisi
    HomePlace{"GF", "GJ34uw", 4.9333, -52.3332},    // America/Cayenne
    HomePlace{"GG", "IN89rk", 49.4547, -2.5361},    // Europe/Guernsey
    HomePlace{"GH", "IJ95vn", 5.5500, -0.2167},     // Africa/Accra
    HomePlace{"GI", "IM76hd", 36.1333, -5.3500},    // Europe/Gibraltar
    HomePlace{"GL", "GP44de", 64.1833, -51.7333},   // America/Nuuk
    HomePlace{"GM", "IK13ql", 13.4667, -16.6500},   // Africa/Banjul
    HomePlace{"GN", "IJ39dm", 9.5167, -13.7167},    // Africa/Conakry
    HomePlace{"GP", "FK96ff", 16.2333, -61.5333},   // America/Guadeloupe
    HomePlace{"GQ", "JJ43js", 3.7501, 8.7833},      // Africa/Malabo
    HomePlace{"GR", "KM17ux", 37.9667, 23.7167},    // Europe/Athens
    HomePlace{"GS", "HD15rr", -54.2667, -36.5333},  // Atlantic/South_Georgia
    HomePlace{"GT", "EK44rp", 14.6333, -90.5167},   // America/Guatemala
    HomePlace{"GU", "QK23jl", 13.4667, 144.7501},   // Pacific/Guam
    HomePlace{"GW", "IK21fu", 11.8500, -15.5832},   // Africa/Bissau
    HomePlace{"GY", "GJ06wt", 6.8000, -58.1666},    // America/Guyana
    HomePlace{"HK", "OL72bg", 22.2833, 114.1500},   // Asia/Hong_Kong
    HomePlace{"HN", "EK64jc", 14.1000, -87.2167},   // America/Tegucigalpa
    HomePlace{"HR", "JN75xt", 45.8000, 15.9667},    // Europe/Zagreb
    HomePlace{"HT", "FK38um", 18.5333, -72.3332},   // America/Port-au-Prince
    HomePlace{"HU", "JN97nm", 47.5001, 19.0834},    // Europe/Budapest
    HomePlace{"ID", "OI33ju", -6.1666, 106.8000},   // Asia/Jakarta
    HomePlace{"IE", "IO63vi", 53.3334, -6.2499},    // Europe/Dublin
    HomePlace{"IL", "KM71os", 31.7806, 35.2239},    // Asia/Jerusalem
    HomePlace{"IM", "IO74sd", 54.1500, -4.4667},    // Europe/Isle_of_Man
    HomePlace{"IN", "NL42em", 22.5333, 88.3667},    // Asia/Kolkata
    HomePlace{"IO", "MI62fq", -7.3332, 72.4168},    // Indian/Chagos
    HomePlace{"IQ", "LM23fi", 33.3500, 44.4168},    // Asia/Baghdad
    HomePlace{"IR", "LM55rq", 35.6668, 51.4333},    // Asia/Tehran
    HomePlace{"IS", "HP94bd", 64.1500, -21.8500},   // Atlantic/Reykjavik
    HomePlace{"IT", "JN61fv", 41.9000, 12.4833},    // Europe/Rome
    HomePlace{"JE", "IN89we", 49.1836, -2.1067},    // Europe/Jersey
    HomePlace{"JM", "FK17ox", 17.9681, -76.7933},   // America/Jamaica
    HomePlace{"JO", "KM71xw", 31.9500, 35.9333},    // Asia/Amman
    HomePlace{"JP", "PM95up", 35.6544, 139.7447},   // Asia/Tokyo
    HomePlace{"KE", "KI88jr", -1.2833, 36.8167},    // Africa/Nairobi
    HomePlace{"KG", "MN72hv", 42.9000, 74.6000},    // Asia/Bishkek
    HomePlace{"KH", "OK21ln", 11.5500, 104.9168},   // Asia/Phnom_Penh
    HomePlace{"KI", "RJ61mk", 1.4168, 173.0001},    // Pacific/Tarawa
    HomePlace{"KM", "LH18ph", -11.6833, 43.2667},   // Indian/Comoro
    HomePlace{"KN", "FK87ph", 17.3000, -62.7167},   // America/St_Kitts
    HomePlace{"KP", "PM29va", 39.0167, 125.7501},   // Asia/Pyongyang
    HomePlace{"KR", "PM37ln", 37.5500, 126.9667},   // Asia/Seoul
    HomePlace{"KW", "LL39xi", 29.3334, 47.9833},    // Asia/Kuwait
    HomePlace{"KY", "EK99hh", 19.3000, -81.3833},   // America/Cayman
    HomePlace{"KZ", "MN83lg", 43.2501, 76.9500},    // Asia/Almaty
    HomePlace{"LA", "OK17hx", 17.9667, 102.6000},   // Asia/Vientiane
    HomePlace{"LB", "KM73sv", 33.8833, 35.5001},    // Asia/Beirut
    HomePlace{"LC", "FK94ma", 14.0167, -60.9999},   // America/St_Lucia
    HomePlace{"LI", "JN47sd", 47.1500, 9.5167},     // Europe/Vaduz
    HomePlace{"LK", "MJ96ww", 6.9333, 79.8500},     // Asia/Colombo
    HomePlace{"LR", "IJ46oh", 6.3000, -10.7833},    // Africa/Monrovia
    HomePlace{"LS", "KG30sm", -29.4667, 27.5001},   // Africa/Maseru
    HomePlace{"LT", "KO24pq", 54.6833, 25.3167},    // Europe/Vilnius
    HomePlace{"LU", "JN39bo", 49.6000, 6.1500},     // Europe/Luxembourg
    HomePlace{"LV", "KO26bw", 56.9500, 24.1000},    // Europe/Riga
    HomePlace{"LY", "JM62ov", 32.9000, 13.1833},    // Africa/Tripoli
    HomePlace{"MA", "IM63fp", 33.6500, -7.5832},    // Africa/Casablanca
    HomePlace{"MC", "JN33qq", 43.7000, 7.3833},     // Europe/Monaco
    HomePlace{"MD", "KN47ka", 47.0001, 28.8334},    // Europe/Chisinau
    HomePlace{"ME", "JN92pk", 42.4333, 19.2667},    // Europe/Podgorica
    HomePlace{"MF", "FK88lb", 18.0667, -63.0832},   // America/Marigot
    HomePlace{"MG", "LH31sc", -18.9166, 47.5167},   // Indian/Antananarivo
    HomePlace{"MH", "RJ57od", 7.1500, 171.2000},    // Pacific/Majuro
    HomePlace{"MK", "KN01rx", 41.9833, 21.4333},    // Europe/Skopje
    HomePlace{"ML", "IK62ap", 12.6500, -7.9999},    // Africa/Bamako
    HomePlace{"MM", "NK86cs", 16.7833, 96.1668},    // Asia/Yangon
    HomePlace{"MN", "ON37kw", 47.9168, 106.8833},   // Asia/Ulaanbaatar
    HomePlace{"MO", "OL62se", 22.1972, 113.5417},   // Asia/Macau
    HomePlace{"MP", "QK25ve", 15.2000, 145.7501},   // Pacific/Saipan
    HomePlace{"MQ", "FK94lo", 14.6000, -61.0832},   // America/Martinique
    HomePlace{"MR", "IK28ac", 18.1000, -15.9500},   // Africa/Nouakchott
    HomePlace{"MS", "FK86vr", 16.7167, -62.2167},   // America/Montserrat
    HomePlace{"MT", "JM75gv", 35.9000, 14.5167},    // Europe/Malta
    HomePlace{"MU", "LG89su", -20.1666, 57.5001},   // Indian/Mauritius
    HomePlace{"MV", "MJ64se", 4.1668, 73.5001},     // Indian/Maldives
    HomePlace{"MW", "KH74mf", -15.7833, 35.0001},   // Africa/Blantyre
    HomePlace{"MX", "EK09kj", 19.4000, -99.1500},   // America/Mexico_City
    HomePlace{"MY", "OJ03ue", 3.1668, 101.7000},    // Asia/Kuala_Lumpur
    HomePlace{"MZ", "KG64ha", -25.9667, 32.5834},   // Africa/Maputo
    HomePlace{"NA", "JG87nk", -22.5667, 17.1000},   // Africa/Windhoek
    HomePlace{"NC", "RG37fr", -22.2667, 166.4500},  // Pacific/Noumea
    HomePlace{"NE", "JK13bm", 13.5167, 2.1167},     // Africa/Niamey
    HomePlace{"NF", "RG30xw", -29.0500, 167.9667},  // Pacific/Norfolk
    HomePlace{"NG", "JJ16qk", 6.4500, 3.4000},      // Africa/Lagos
    HomePlace{"NI", "EK62ud", 12.1500, -86.2833},   // America/Managua
    HomePlace{"NL", "JO22ki", 52.3667, 4.9000},     // Europe/Amsterdam
    HomePlace{"NO", "JO59jw", 59.9168, 10.7501},    // Europe/Oslo
    HomePlace{"NP", "NL27pr", 27.7167, 85.3167},    // Asia/Kathmandu
    HomePlace{"NR", "RI39ll", -0.5167, 166.9168},   // Pacific/Nauru
    HomePlace{"NU", "AH50bx", -19.0167, -169.9166}, // Pacific/Niue
    HomePlace{"NZ", "RF73jd", -36.8667, 174.7667},  // Pacific/Auckland
    HomePlace{"OM", "LL93ho", 23.6000, 58.5834},    // Asia/Muscat
    HomePlace{"PA", "FJ08fx", 8.9667, -79.5333},    // America/Panama
    HomePlace{"PE", "FH17lw", -12.0500, -77.0500},  // America/Lima
    HomePlace{"PF", "BH52fl", -17.5333, -149.5667}, // Pacific/Tahiti
    HomePlace{"PG", "QI30om", -9.4999, 147.1668},   // Pacific/Port_Moresby
    HomePlace{"PH", "PK04lo", 14.5867, 120.9678},   // Asia/Manila
    HomePlace{"PK", "ML34mu", 24.8667, 67.0500},    // Asia/Karachi
    HomePlace{"PL", "KO02mg", 52.2501, 21.0001},    // Europe/Warsaw
    HomePlace{"PM", "GN17ub", 47.0500, -56.3332},   // America/Miquelon
    HomePlace{"PN", "CG44xw", -25.0667, -130.0832}, // Pacific/Pitcairn
    HomePlace{"PR", "FK68wl", 18.4683, -66.1061},   // America/Puerto_Rico
    HomePlace{"PS", "KM71nm", 31.5333, 35.0950},    // Asia/Hebron
    HomePlace{"PT", "IM58kr", 38.7167, -9.1333},    // Europe/Lisbon
    HomePlace{"PW", "PJ77fi", 7.3334, 134.4833},    // Pacific/Palau
    HomePlace{"PY", "GG14er", -25.2667, -57.6666},  // America/Asuncion
    HomePlace{"QA", "LL55sg", 25.2833, 51.5333},    // Asia/Qatar
    HomePlace{"RE", "LG79rd", -20.8667, 55.4667},   // Indian/Reunion
    HomePlace{"RO", "KN34bk", 44.4333, 26.1000},    // Europe/Bucharest
    HomePlace{"RS", "KN04gu", 44.8334, 20.5001},    // Europe/Belgrade
    HomePlace{"RU", "KO85ts", 55.7558, 37.6178},    // Europe/Moscow
    HomePlace{"RW", "KI58ab", -1.9500, 30.0667},    // Africa/Kigali
    HomePlace{"SA", "LL34ip", 24.6333, 46.7167},    // Asia/Riyadh
    HomePlace{"SB", "RI00cl", -9.5333, 160.2000},   // Pacific/Guadalcanal
    HomePlace{"SC", "LI75ri", -4.6666, 55.4667},    // Indian/Mahe
    HomePlace{"SD", "KK65go", 15.6000, 32.5333},    // Africa/Khartoum
    HomePlace{"SE", "JO99ai", 59.3334, 18.0500},    // Europe/Stockholm
    HomePlace{"SG", "OJ11wg", 1.2833, 103.8500},    // Asia/Singapore
    HomePlace{"SH", "IH74dc", -15.9166, -5.7000},   // Atlantic/St_Helena
    HomePlace{"SI", "JN76gb", 46.0500, 14.5167},    // Europe/Ljubljana
    HomePlace{"SJ", "JQ88aa", 78.0001, 16.0001},    // Arctic/Longyearbyen
    HomePlace{"SK", "JN88nd", 48.1500, 17.1167},    // Europe/Bratislava
    HomePlace{"SL", "IJ38jm", 8.5001, -13.2499},    // Africa/Freetown
    HomePlace{"SM", "JN63fw", 43.9168, 12.4667},    // Europe/San_Marino
    HomePlace{"SN", "IK14gq", 14.6668, -17.4333},   // Africa/Dakar
    HomePlace{"SO", "LJ22qb", 2.0667, 45.3667},     // Africa/Mogadishu
    HomePlace{"SR", "GJ25ku", 5.8334, -55.1666},    // America/Paramaribo
    HomePlace{"SS", "KJ54tu", 4.8500, 31.6167},     // Africa/Juba
    HomePlace{"ST", "JJ30ii", 0.3334, 6.7333},      // Africa/Sao_Tome
    HomePlace{"SV", "EK53jq", 13.7000, -89.2000},   // America/El_Salvador
    HomePlace{"SX", "FK88lb", 18.0514, -63.0472},   // America/Lower_Princes
    HomePlace{"SY", "KM83dm", 33.5001, 36.3000},    // Asia/Damascus
    HomePlace{"SZ", "KG53nq", -26.3000, 31.1000},   // Africa/Mbabane
    HomePlace{"TC", "FL41kl", 21.4667, -71.1333},   // America/Grand_Turk
    HomePlace{"TD", "JK72mc", 12.1167, 15.0500},    // Africa/Ndjamena
    HomePlace{"TF", "ME50cp", -49.3528, 70.2175},   // Indian/Kerguelen
    HomePlace{"TG", "JJ06od", 6.1333, 1.2167},      // Africa/Lome
    HomePlace{"TH", "OK03gs", 13.7501, 100.5167},   // Asia/Bangkok
    HomePlace{"TJ", "MM48jo", 38.5834, 68.8000},    // Asia/Dushanbe
    HomePlace{"TK", "AI40jp", -9.3667, -171.2333},  // Pacific/Fakaofo
    HomePlace{"TL", "PI21tk", -8.5500, 125.5834},   // Asia/Dili
    HomePlace{"TM", "LM97ew", 37.9500, 58.3833},    // Asia/Ashgabat
    HomePlace{"TN", "JM56ct", 36.8000, 10.1833},    // Africa/Tunis
    HomePlace{"TO", "AG28ju", -21.1333, -175.2000}, // Pacific/Tongatapu
    HomePlace{"TR", "KN41la", 41.0167, 28.9667},    // Europe/Istanbul
    HomePlace{"TT", "FK90fp", 10.6500, -61.5167},   // America/Port_of_Spain
    HomePlace{"TV", "RI91ol", -8.5167, 179.2167},   // Pacific/Funafuti
    HomePlace{"TW", "PL05sb", 25.0500, 121.5001},   // Asia/Taipei
    HomePlace{"TZ", "KI93pe", -6.8000, 39.2833},    // Africa/Dar_es_Salaam
    HomePlace{"UA", "KO50gk", 50.4333, 30.5167},    // Europe/Kyiv
    HomePlace{"UG", "KJ60fh", 0.3167, 32.4168},     // Africa/Kampala
    HomePlace{"UM", "RK39hg", 19.2833, 166.6167},   // Pacific/Wake
    HomePlace{"US", "FN20xr", 40.7142, -74.0064},   // America/New_York
    HomePlace{"UY", "GF15vc", -34.9092, -56.2125},  // America/Montevideo
    HomePlace{"UZ", "MN41pi", 41.3334, 69.3000},    // Asia/Tashkent
    HomePlace{"VA", "JN61fv", 41.9022, 12.4531},    // Europe/Vatican
    HomePlace{"VC", "FK93jd", 13.1500, -61.2333},   // America/St_Vincent
    HomePlace{"VE", "FK60mm", 10.5001, -66.9333},   // America/Caracas
    HomePlace{"VG", "FK78qk", 18.4500, -64.6167},   // America/Tortola
    HomePlace{"VI", "FK78mi", 18.3500, -64.9333},   // America/St_Thomas
    HomePlace{"VN", "OK30is", 10.7501, 106.6668},   // Asia/Ho_Chi_Minh
    HomePlace{"VU", "RH42fi", -17.6666, 168.4168},  // Pacific/Efate
    HomePlace{"WF", "AH16wq", -13.3000, -176.1666}, // Pacific/Wallis
    HomePlace{"WS", "AH46de", -13.8332, -171.7333}, // Pacific/Apia
    HomePlace{"YE", "LK22os", 12.7501, 45.2000},    // Asia/Aden
    HomePlace{"YT", "LH27of", -12.7833, 45.2333},   // Indian/Mayotte
    HomePlace{"ZA", "KG43as", -26.2499, 28.0001},   // Africa/Johannesburg
    HomePlace{"ZM", "KH44do", -15.4166, 28.2833},   // Africa/Lusaka
    HomePlace{"ZW", "KH52me", -17.8332, 31.0500},   // Africa/Harare
};

} // namespace

std::span<const HomePlace> HomePlaces() { return Places; }

const HomePlace *HomePlaceOf(std::string_view territory)
{
    std::string code(territory);
    for (char &c : code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto at =
        std::lower_bound(Places.begin(), Places.end(), code,
                         [](const HomePlace &place, const std::string &key) { return place.territory < key; });
    return at != Places.end() && at->territory == code ? &*at : nullptr;
}

} // namespace vellum
