#include "maprender.h"

#include "Fmaprenderer.h"
#include "mapdata.h"

#include "logstore/fileio.h"
#include "logstore/outputpath.h"
#include "print/Foutputfile.h"
#include "print/pdfoutput.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace vellum::worldmap {

void WriteMapPng(const MapScene &scene, int width, int height, const std::string &fileName)
{
    if (std::optional<OutputRefusal> refusal = OutputGuard().Check(fileName))
        throw MapFileError(refusal->Text());
    std::unique_ptr<QGuiApplication> application = OffscreenApplication();
    if (width < 16 || height < 16 || width > 16384 || height > 16384)
        throw MapFileError("a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        MapRenderer().Paint(painter, scene, QSizeF(width, height));
    }
    TemporaryOutputFile output(fileName);
    if (!image.save(&output, "PNG")) {
        const std::string why = output.errorString().toStdString();
        throw MapFileError(fileName + ": the picture cannot be written" + (why.empty() ? "" : " (" + why + ")"));
    }
    try {
        output.Commit();
    } catch (const EFileError &error) {
        throw MapFileError(fileName + ": the picture cannot be put in place: " + error.what());
    }
}

} // namespace vellum::worldmap
