#include "pdfoutput.h"

#include "Foutputfile.h"
#include "Fpaintsurface.h"

#include "logstore/fileio.h"
#include "logstore/outputpath.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>

#include <functional>
#include <memory>

namespace vellum {

std::unique_ptr<QGuiApplication> OffscreenApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    static int argc = 1;
    static char name[] = "vellum-cli";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

void EnsureGuiApplication() { static std::unique_ptr<QGuiApplication> application = OffscreenApplication(); }

namespace {

TablePrintResult failed(std::string message)
{
    TablePrintResult result;
    result.status = TablePrintResult::Status::Rejected;
    result.message = std::move(message);
    return result;
}

} // namespace

TablePrintResult WriteSurfacePdf(const SurfaceJob &job, const std::string &title, const std::string &fileName,
                                 const PaperSpec &paper)
{
    if (std::optional<OutputRefusal> refusal = OutputGuard().Check(fileName))
        return failed(refusal->Text());
    std::unique_ptr<QGuiApplication> application = OffscreenApplication();
    const QString target = QString::fromStdString(fileName);
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return failed("Cannot create the folder of " + fileName);
    TemporaryOutputFile output(fileName);
    TablePrintResult result;
    std::string paperWarning;
    {
        QPdfWriter writer(&output);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Vellum"));
        writer.setTitle(PrintText(title));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        paperWarning = ApplyPaper(writer, paper);
        PaintSurface surface(writer, {}, false);
        result = job(surface);
        if (!surface.Finish() && result.Ok())
            result = failed("Cannot write " + fileName);
    }
    if (result.Ok()) {
        try {
            output.Commit();
        } catch (const EFileError &error) {
            result = failed(error.what());
        }
    }
    if (!paperWarning.empty())
        result.message = paperWarning + (result.message.empty() ? "" : "; " + result.message);
    return result;
}

TablePrintResult WriteTablePdf(const TablePrintJob &job, const TableStyle &style, const std::string &fileName,
                               const PaperSpec &paper, JobMonitor *monitor)
{
    return WriteSurfacePdf([&](PrintSurface &surface) { return PrintTable(surface, job, style, monitor); }, job.title,
                           fileName, paper);
}

TablePrintResult WritePagesPdf(const std::string &title, const PageJob &job, const std::string &fileName)
{
    return WriteSurfacePdf([&](PrintSurface &surface) { return RunPageJob(surface, job); }, title, fileName);
}

TablePrintResult RunPageJob(PrintSurface &surface, const PageJob &job)
{
    PrintEngine engine(surface);
    engine.SetMargins({0.5, 0.5, 0.5, 0.5});
    TablePrintResult result;
    if (!job(engine))
        result.status = engine.Aborted() ? TablePrintResult::Status::Aborted : TablePrintResult::Status::NothingFits;
    result.pages = engine.PageNumber();
    return result;
}

} // namespace vellum
