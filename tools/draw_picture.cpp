// Draws the window's picture (form/diedre.png, 400 x 300, 24 bits per
// pixel), the application icon (form/mainicon.png, 256 x 256 with alpha),
// and the same picture drawn at twice the size for screens of two device
// pixels per pixel (form/diedre@2x.png, 800 x 600).
//
//   QT_QPA_PLATFORM=offscreen draw_picture <picture.png> <icon.png> [<picture@2x.png>]
//
// The picture is drawn like an old bitmap: lines and fills without
// antialiasing, one-pixel black lines; only the axis letters are smoothed.
// At twice the size every length doubles: the lines are two pixels wide, the
// letters 40 pixels high, the corners where they were, each at twice its
// coordinates.
// The output depends on nothing but this file and the font, so a rerun with
// the same DejaVu Sans Bold gives the same bytes.
//
// The window lays its labels and boxes over the picture at fixed places (the
// label "a" level with the olive apex, "b" on the green triangle's upper edge
// level with the top of the shared edge, "S" below its lower end), so the
// corners below must stay where they are.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QPolygonF>
#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtCore/QSaveFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// ---- Colours ---------------------------------------------------------------

const QColor kBackground(255, 255, 128);  // light yellow
const QColor kOlive(128, 128, 64);        // the first plane, S a b
const QColor kGreen(0, 255, 0);           // the second plane, S b c
const QColor kRed(255, 0, 0);             // the angle between them
const QColor kBlack(0, 0, 0);

// ---- The picture's geometry, in its own pixels -----------------------------

constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;

const QPointF kOrigin(86, 168);
const QPointF kZTip(86, 30);     // straight up
const QPointF kYTip(340, 226);   // right, slightly downward
const QPointF kXTip(1, 254);     // down to the left at 45 degrees

const QPointF kEdgeLow(109, 222);   // lower end of the shared edge (S)
const QPointF kEdgeHigh(239, 96);   // upper end of the shared edge (b)
const QPointF kOliveApex(201, 23);  // third corner of the first plane (a)
const QPointF kGreenCorner(367, 96);  // third corner of the second plane (c)

// The angle mark: its vertex on the shared edge, one side into each plane.
const QPointF kMarkNear(186, 146);    // where the vertex is wanted
const QPointF kMarkOlive(164, 116);   // end of the side in the olive plane
const QPointF kMarkGreen(240, 154);   // end of the side in the green plane

// The point of the segment a-b nearest to p, so that the vertex lies on the
// shared edge itself and not a pixel beside it.
QPointF NearestOnSegment(QPointF a, QPointF b, QPointF p) {
  const QPointF d = b - a;
  const double t = QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d);
  return a + d * std::clamp(t, 0.0, 1.0);
}

// Angle of v measured on screen (y grows downward), in radians.
double ScreenAngle(QPointF v) { return std::atan2(v.y(), v.x()); }

// The mark's outline: the vertex, then an arc from the olive end to the green
// end. The two sides are not equally long (the planes are seen at a slant), so
// the radius runs evenly from one length to the other as the arc turns; the
// arc turns the short way round, through the shared edge, and so bulges away
// from the vertex.
QPolygonF AngleMark(QPointF vertex, QPointF olive_end, QPointF green_end, int steps) {
  const QPointF to_olive = olive_end - vertex;
  const QPointF to_green = green_end - vertex;
  const double r0 = std::hypot(to_olive.x(), to_olive.y());
  const double r1 = std::hypot(to_green.x(), to_green.y());
  const double a0 = ScreenAngle(to_olive);
  double sweep = ScreenAngle(to_green) - a0;
  if (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
  if (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;

  QPolygonF outline;
  outline << vertex << olive_end;
  for (int i = 1; i < steps; ++i) {
    const double f = static_cast<double>(i) / steps;
    const double a = a0 + f * sweep;
    const double r = r0 + f * (r1 - r0);
    outline << vertex + QPointF(r * std::cos(a), r * std::sin(a));
  }
  outline << green_end;
  return outline;
}

// A filled arrow head with its point at `tip`, pointing away from `from`.
QPolygonF ArrowHead(QPointF from, QPointF tip, double length, double half_width) {
  QLineF shaft(tip, from);
  shaft.setLength(length);
  const QPointF back = shaft.p2();
  const QLineF normal = shaft.normalVector().unitVector();
  const QPointF side = (normal.p2() - normal.p1()) * half_width;
  return QPolygonF() << tip << back + side << back - side;
}

// Where a label's ink goes, given by one point of its ink box.
enum class Anchor { kLeftMiddle, kRightMiddle, kRightTop, kLeftTop };

// Draws `text` so that the chosen corner or side of its ink box lands on
// `at`; the ink box is the glyphs' tight bounds, not the line box.
void DrawLabel(QPainter& painter, const QString& text, Anchor anchor, QPointF at) {
  const QRectF ink = QFontMetricsF(painter.font()).tightBoundingRect(text);
  double x = 0;
  double y = 0;
  switch (anchor) {
    case Anchor::kLeftMiddle:  x = at.x() - ink.left();  y = at.y() - ink.center().y(); break;
    case Anchor::kRightMiddle: x = at.x() - ink.right(); y = at.y() - ink.center().y(); break;
    case Anchor::kRightTop:    x = at.x() - ink.right(); y = at.y() - ink.top();        break;
    case Anchor::kLeftTop:     x = at.x() - ink.left();  y = at.y() - ink.top();        break;
  }
  painter.drawText(QPointF(std::round(x), std::round(y)), text);
}

QFont LabelFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPixelSize(20);  // capitals 15 pixels high
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// The picture at `scale` device pixels per pixel (1 or 2), in the same
// coordinates.
QImage DrawPicture(const QFont& font, int scale) {
  QImage image(kPictureWidth * scale, kPictureHeight * scale, QImage::Format_RGB32);
  image.fill(kBackground);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.scale(scale, scale);
  // One pixel of the picture: at the picture's own size the cosmetic pen
  // (one pixel whatever the transform), else a pen one picture pixel wide.
  const QPen outline(kBlack, scale == 1 ? 0 : 1);
  painter.setPen(outline);

  // 1. The axes, behind the planes.
  for (const QPointF& tip : {kZTip, kYTip, kXTip}) {
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QLineF(kOrigin, tip));
    painter.setBrush(kBlack);
    painter.drawPolygon(ArrowHead(kOrigin, tip, 11, 4));
  }

  // 2. The two planes, sharing the edge S-b.
  painter.setPen(outline);
  painter.setBrush(kOlive);
  painter.drawPolygon(QPolygonF() << kEdgeLow << kEdgeHigh << kOliveApex);
  painter.setBrush(kGreen);
  painter.drawPolygon(QPolygonF() << kEdgeLow << kEdgeHigh << kGreenCorner);

  // 3. The angle mark across the shared edge.
  const QPointF vertex = NearestOnSegment(kEdgeLow, kEdgeHigh, kMarkNear);
  painter.setBrush(kRed);
  painter.drawPolygon(AngleMark(vertex, kMarkOlive, kMarkGreen, 40));

  // 4. The axis names; only the letters are smoothed.
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(font);
  painter.setPen(kBlack);
  DrawLabel(painter, QStringLiteral("O"), Anchor::kRightMiddle, QPointF(80, 160));
  DrawLabel(painter, QStringLiteral("Z"), Anchor::kRightTop, QPointF(79, 40));
  DrawLabel(painter, QStringLiteral("Y"), Anchor::kLeftMiddle, QPointF(346, 226));
  DrawLabel(painter, QStringLiteral("X"), Anchor::kLeftTop, QPointF(13, 250));
  painter.end();

  return image.convertToFormat(QImage::Format_RGB888);
}

// The icon: the same two planes and angle mark on a rounded light yellow
// tile, opened wider than in the picture and with thick lines, so that they
// still read at 16 pixels.
QImage DrawIcon() {
  constexpr int kSize = 256;
  const QPointF edge_low(54, 206);
  const QPointF edge_high(160, 100);
  const QPointF olive_apex(122, 30);
  const QPointF green_corner(228, 156);
  const QPointF mark_olive(94, 112);
  const QPointF mark_green(156, 170);
  const QPointF vertex = NearestOnSegment(edge_low, edge_high, QPointF(100, 160));

  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);

  QPen tile_pen(kBlack, 8);
  tile_pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(tile_pen);
  painter.setBrush(kBackground);
  painter.drawRoundedRect(QRectF(8, 8, kSize - 16, kSize - 16), 36, 36);

  painter.translate(-13, 10);  // the planes' bounds (54..228, 30..206) to the middle
  QPen line(kBlack, 7);
  line.setJoinStyle(Qt::RoundJoin);
  painter.setPen(line);
  painter.setBrush(kOlive);
  painter.drawPolygon(QPolygonF() << edge_low << edge_high << olive_apex);
  painter.setBrush(kGreen);
  painter.drawPolygon(QPolygonF() << edge_low << edge_high << green_corner);

  QPen mark_pen(kBlack, 5);
  mark_pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(mark_pen);
  painter.setBrush(kRed);
  painter.drawPolygon(AngleMark(vertex, mark_olive, mark_green, 64));
  painter.end();

  return image.convertToFormat(QImage::Format_ARGB32);
}

// Writes through a temporary file, so that a failed run leaves the old file.
bool Save(const QImage& image, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
    std::fprintf(stderr, "draw_picture: impossible d'écrire %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 3 && args.size() != 4) {
    std::fprintf(stderr, "usage : draw_picture <image.png> <icône.png> [<image@2x.png>]\n");
    return 2;
  }

  // Another family would move the letters; refuse it rather than draw with
  // whatever fontconfig offers in its place.
  const QFont font = LabelFont();
  const QFontInfo info(font);
  if (info.family() != font.family() || !info.bold()) {
    std::fprintf(stderr, "draw_picture: police « DejaVu Sans Bold » introuvable (obtenu : %s)\n",
                 qPrintable(info.family()));
    return 1;
  }

  if (!Save(DrawPicture(font, 1), args.at(1))) return 1;
  if (!Save(DrawIcon(), args.at(2))) return 1;
  if (args.size() == 4 && !Save(DrawPicture(font, 2), args.at(3))) return 1;
  return 0;
}
