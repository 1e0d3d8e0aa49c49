// Fuzz target: the confirmation reports and answer pages of the QSL services, read
// as a download reads them - a LoTW report, an eQSL inbox, the link of eQSL's page
// and what a page that is no report says.

#include "qslservice/qslquery.h"
#include "qslservice/qslreport.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (vellum::QslService service : {vellum::QslService::Lotw, vellum::QslService::Eqsl}) {
        vellum::QslReport report = vellum::ReadQslReport(bytes, service);
        (void)report.LastQsl();
        (void)vellum::AnswerProblem(service, bytes, report);
    }
    (void)vellum::EqslInboxLink(bytes);
    (void)vellum::EqslPageSaysEmpty(bytes);
    return 0;
}
