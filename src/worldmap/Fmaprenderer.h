#pragma once
// The world map drawn with QPainter: water inside the map's outline, the
// visible layers' areas filled (land colour, palette or the selection's
// yellow) and outlined, the graticule behind or in front, the night shading,
// and the scene's lines, labels and home point. Antialiased on every device:
// the window, a PNG, a printer.

#include "mapgeometry.h"
#include "mapscene.h"

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

#include <functional>
#include <memory>

class QImage;
class QPainter;

namespace vellum::worldmap {

QColor ToQColor(MapColor color);

class MapRenderer {
public:
    /// Draws the whole scene into the rectangle (0, 0, size) of the painter.
    void Paint(QPainter &painter, const MapScene &scene, QSizeF size) const;

    /// The map alone into the rectangle (0, 0, size): the layers on their
    /// background, no night, lines or labels - what stays while they change.
    void PaintMapPicture(QPainter &painter, const MapScene &scene, QSizeF size) const;
    /// The map's outline filled with water and drawn.
    void PaintOutline(QPainter &painter, const MapScene &scene, const MapProjection &projection) const;
    /// The layers only (no night, lines or labels).
    void PaintMap(QPainter &painter, const MapScene &scene, const MapProjection &projection) const;
    /// The scene's selected area drawn again over its map picture (drawn without
    /// a selection): the area and what lies within a few pixels of it.
    void PaintSelection(QPainter &painter, const MapScene &scene, const MapProjection &projection) const;
    /// The night shading over the map.
    void PaintNight(QPainter &painter, const MapScene &scene, const MapProjection &projection) const;
    /// The night shading of the scene's subsolar point as a picture of its own, one
    /// pixel per sample, and that picture drawn over the map.
    QImage NightImage(const MapScene &scene, const MapProjection &projection) const;
    void DrawNight(QPainter &painter, const QImage &night) const;

    /// The scene's lines, home point and labels.
    void PaintOverlay(QPainter &painter, const MapScene &scene, const MapProjection &projection) const;

    /// The colour around the map's outline.
    static QColor Background();

    /// The screen path of an area (all its rings, odd-even filled).
    static QPainterPath AreaPath(const MapArea &area, const MapProjection &projection);

    /// An area on the screen: what is filled and, when some of its edges are no
    /// border on the earth (cut), the border drawn apart from the fill.
    struct Outline {
        QPainterPath fill;
        QPainterPath border;
        bool cut = false;
    };
    /// Which rings are drawn, by their box (holes lie inside the box of the ring around them).
    using RingFilter = std::function<bool(const GeoBox &)>;
    /// The area's outline, of the rings the filter passes (of all without one).
    static Outline AreaOutline(const MapArea &area, const GeometryProjector &projector,
                               const RingFilter *rings = nullptr);

private:
    void paintMap(QPainter &painter, const MapScene &scene, const MapProjection &projection,
                  const RingFilter *near) const;
    void paintMapPicture(QPainter &painter, const MapScene &scene, const MapProjection &projection) const;
    void paintOutline(QPainter &painter, const QPainterPath &outline) const;
    void paintGraticule(QPainter &painter, const MapScene &scene, const MapProjection &projection) const;
};

} // namespace vellum::worldmap
