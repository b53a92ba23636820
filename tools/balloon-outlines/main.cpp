// Prints the outline each balloon kind draws as SVG path data: its shape
// fitted into a box and its pointer towards a tip, so the well's pictures
// show the very silhouettes the program draws.
//
//     panelora-balloon-outlines X Y WIDTH HEIGHT TIP-X TIP-Y
//
// One line per kind: its XML name, a tab and the path data (y down).

#include "AffineTransform.h"
#include "CSBalloonShapes.h"

#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

QString number(double value)
{
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: panelora-balloon-outlines X Y WIDTH HEIGHT TIP-X TIP-Y\n");
        return 2;
    }
    const double x = std::atof(argv[1]);
    const double y = std::atof(argv[2]);
    const double width = std::atof(argv[3]);
    const double height = std::atof(argv[4]);
    const Point tip{float(std::atof(argv[5])), float(std::atof(argv[6]))};
    const Rect frame{{float(x), float(y)}, {float(width), float(height)}};
    auto px = [](double u) { return number(u); };
    auto py = [](double v) { return number(v); };
    for (std::int32_t kind = 0; kind < CSBalloonShapes::kKindCount; ++kind) {
        NSBezierPath shape = CSBalloonShapes::unitShape(kind);
        AffineTransform fit = AffineTransform::scaling(float(width / 100.0), float(height / 100.0));
        fit.concat(AffineTransform::translation(float(x + width / 2), float(y + height / 2)));
        shape.transformBy(fit);
        CSBalloonShapes::appendPointer(shape, frame, tip, kind, false);
        QString data;
        for (int index = 0; index < shape.vertexCount(); ++index) {
            const PathVertex vertex = shape.vertexAt(index);
            switch (vertex.command) {
            case kPathMoveTo:
                data += QStringLiteral("M%1 %2").arg(px(vertex.x), py(vertex.y));
                break;
            case kPathLineTo:
                data += QStringLiteral("L%1 %2").arg(px(vertex.x), py(vertex.y));
                break;
            case kPathCurve3: {
                const PathVertex end = shape.vertexAt(++index);
                data += QStringLiteral("Q%1 %2 %3 %4").arg(px(vertex.x), py(vertex.y), px(end.x), py(end.y));
                break;
            }
            case kPathCurve4: {
                const PathVertex second = shape.vertexAt(++index);
                const PathVertex end = shape.vertexAt(++index);
                data += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                            .arg(px(vertex.x), py(vertex.y), px(second.x), py(second.y), px(end.x), py(end.y));
                break;
            }
            default:
                if (isPathClosedEnd(vertex.command))
                    data += QLatin1Char('Z');
                break;
            }
        }
        std::printf("%s\t%s\n", CSBalloonShapes::kindName(kind), qPrintable(data));
    }
    return 0;
}
