/*
 * Gives each interned font its rendering data: a Qt font for drawing, its metrics, and vector
 * outlines of characters sized so the face's cell equals the font size. dataFor builds a
 * PAFontData on first use and stores it as the font's attachment, so later calls on the same font
 * reuse its fonts and its per-character outline map. outlineFromQtPath turns Qt glyph paths into
 * y-up bezier paths and recovers quadratic segments. visualOrder reorders one line's code units
 * left to right with a reduced bidirectional algorithm over character clusters.
 */
#include "PAFontRendering.h"

#include "FontSubstitution.h"
#include "TextFormats.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>

namespace PAFontRendering {

namespace {

// Outlines are looked up at this pixel size and then scaled exactly.
constexpr int kReferencePixelSize = 1000;

// Per-font cache hung on a PAFont as its attachment: the draw font at the clamped font size, plus
// a second font at the reference pixel size that only outline lookups use.
class PAFontData : public PAFontAttachment
{
public:
    // Metrics come from the draw font; the outline size scales the reference face so its cell
    // matches the font size. Example: ascent plus descent at 1000 px is 1200 and the size is 12,
    // so outlinePixelSize is 12 * 1000 / 1200 = 10, at which the cell is 12. With no valid raw
    // font the size itself is used.
    explicit PAFontData(const PAFont* font)
        : font(makeQtFont(font)), fontMetrics(this->font)
    {
        metrics.ascent = float(fontMetrics.ascent());
        metrics.descent = float(fontMetrics.descent());
        metrics.leading = float(fontMetrics.leading());
        metrics.lineSpacing = float(fontMetrics.lineSpacing());
        metrics.xHeight = float(fontMetrics.xHeight());
        metrics.capHeight = float(fontMetrics.capHeight());
        metrics.averageCharWidth = float(fontMetrics.averageCharWidth());

        outlineFont = this->font;
        outlineFont.setUnderline(false);
        outlineFont.setStrikeOut(false);
        outlineFont.setHintingPreference(QFont::PreferNoHinting);
        outlineFont.setPixelSize(kReferencePixelSize);
        primaryRaw = QRawFont::fromFont(outlineFont);
        // The size is the cell height: ascent plus descent of the face.
        const qreal cell = primaryRaw.isValid() ? primaryRaw.ascent() + primaryRaw.descent() : 0.0;
        // Unlike makeQtFont, this clamps only from below at 0, not at kMinFontSize, so outlines
        // follow sizes smaller than the draw font's.
        const qreal size = std::clamp<qreal>(font->size(), 0, kMaxFontSize);
        outlinePixelSize = cell > 0 ? size * kReferencePixelSize / cell : size;
    }

    // Substitutions are installed before the family is looked up. An empty family becomes the
    // default one. A different substitute is added as a second family, so Qt tries the stored
    // family first and the substitute after it.
    static QFont makeQtFont(const PAFont* font)
    {
        FontSubstitution::install();
        const QString family = font->family().isEmpty() ? QString::fromUtf16(PAFont::DefaultTextFamily) : font->family();
        QFont qt(family);
        const QString substitute = FontSubstitution::substituteFor(family);
        if (!substitute.isEmpty() && substitute != family)
            qt.setFamilies({family, substitute});
        qt.setPixelSize(std::clamp(font->size(), kMinFontSize, kMaxFontSize));
        const std::uint32_t style = font->style();
        qt.setWeight(style & PAFont::FontStyleBold ? QFont::Bold : QFont::Normal);
        qt.setItalic(style & PAFont::FontStyleItalic);
        qt.setUnderline(style & PAFont::FontStyleUnderline);
        qt.setStrikeOut(style & PAFont::FontStyleStrikeOut);
        if (style & PAFont::FontStyleNoClearType)
            qt.setStyleStrategy(QFont::NoSubpixelAntialias);
        return qt;
    }

    // The face and glyph that draw the character: the font's own face, or
    // the face Qt falls back to for characters it lacks.
    bool findGlyph(char32_t character, QRawFont& raw, quint32& index) const
    {
        const QString text = QString::fromUcs4(&character, 1);
        if (primaryRaw.isValid() && primaryRaw.supportsCharacter(character)) {
            const QList<quint32> indexes = primaryRaw.glyphIndexesForString(text);
            if (indexes.size() == 1 && indexes[0] != 0) {
                raw = primaryRaw;
                index = indexes[0];
                return true;
            }
        }
        QTextLayout layout(text, outlineFont);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> indexes = run.glyphIndexes();
            if (!indexes.isEmpty() && indexes[0] != 0) {
                raw = run.rawFont();
                index = indexes[0];
                return true;
            }
        }
        return false;
    }

    // When no face has the character, the glyph keeps only its character, with an empty path and
    // zero advance. raw is a local copy, so resizing it leaves primaryRaw at the reference size.
    // Design metrics give an unhinted advance; its y is negated for the y-up convention.
    GlyphOutline buildGlyph(char32_t character) const
    {
        GlyphOutline glyph;
        glyph.character = character;
        QRawFont raw;
        quint32 index = 0;
        if (!findGlyph(character, raw, index))
            return glyph;
        raw.setPixelSize(outlinePixelSize);
        glyph.path = outlineFromQtPath(raw.pathForGlyph(index));
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{index}, QRawFont::UseDesignMetrics);
        if (!advances.isEmpty())
            glyph.advance = Point{float(advances[0].x()), float(-advances[0].y())};
        return glyph;
    }

    QFont font;
    QFontMetricsF fontMetrics;
    FontMetrics metrics;
    QFont outlineFont;
    QRawFont primaryRaw;
    qreal outlinePixelSize = 0;
    std::map<char32_t, GlyphOutline> glyphs;
};

// Only an attachment that is a PAFontData is reused; any other attachment is replaced by a new
// one. The returned reference lives as long as the font keeps this attachment.
PAFontData& dataFor(const PAFont* font)
{
    if (auto* data = dynamic_cast<PAFontData*>(font->attachment()))
        return *data;
    auto data = std::make_unique<PAFontData>(font);
    PAFontData& result = *data;
    font->setAttachment(std::move(data));
    return result;
}

// A null font means the default font throughout the public functions.
const PAFont* orDefault(const PAFont* font)
{
    return font ? font : PAFont::defaultFont();
}

Point flipped(const QPointF& p)
{
    return Point{float(p.x()), float(-p.y())};
}

// A cubic that is an elevated quadratic has both control points on the lines
// to one quadratic control point q: c1 = p0 + 2/3 (q - p0), c2 = p3 + 2/3 (q - p3).
bool elevatedQuadratic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3, QPointF& q)
{
    const QPointF q1 = (3 * c1 - p0) / 2;
    const QPointF q2 = (3 * c2 - p3) / 2;
    const qreal scale = 1 + std::max({std::abs(q1.x()), std::abs(q1.y()), std::abs(q2.x()), std::abs(q2.y())});
    const qreal tolerance = 1e-6 * scale;
    if (std::abs(q1.x() - q2.x()) > tolerance || std::abs(q1.y() - q2.y()) > tolerance)
        return false;
    q = (q1 + q2) / 2;
    return true;
}

} // namespace

// Qt stores a cubic as a CurveToElement holding the first control point, followed by two
// CurveToDataElements holding the second control point and the end point. current tracks the pen
// so the curve test has its start point; start tracks the contour's first point.
NSBezierPath outlineFromQtPath(const QPainterPath& qtPath)
{
    NSBezierPath path;
    const int count = qtPath.elementCount();
    QPointF start;
    QPointF current;
    bool open = false;
    auto closeContour = [&] {
        if (open)
            path.closePath();
        open = false;
    };
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = qtPath.elementAt(i);
        const QPointF p(e.x, e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeContour();
            start = current = p;
            path.moveTo(flipped(p));
            open = true;
            break;
        case QPainterPath::LineToElement: {
            // The line back to the start is drawn by closing the contour.
            const bool lastOfContour = i + 1 == count || qtPath.elementAt(i + 1).type == QPainterPath::MoveToElement;
            // A line back to the start that is not the contour's last element is kept.
            if (!(lastOfContour && p == start))
                path.lineTo(flipped(p));
            current = p;
            break;
        }
        case QPainterPath::CurveToElement: {
            // A curve cut short at the end of the path is dropped, along with its data elements.
            if (i + 2 >= count)
                break;
            const QPainterPath::Element e2 = qtPath.elementAt(i + 1);
            const QPainterPath::Element e3 = qtPath.elementAt(i + 2);
            i += 2;
            const QPointF c2(e2.x, e2.y);
            const QPointF end(e3.x, e3.y);
            QPointF q;
            if (elevatedQuadratic(current, p, c2, end, q))
                path.quadCurveTo(flipped(end), flipped(q));
            else
                path.curveTo(flipped(end), flipped(p), flipped(c2));
            current = end;
            break;
        }
        // Data elements are consumed by their curve above; a stray one is ignored.
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // Closes the last contour, which no further MoveTo ends.
    closeContour();
    return path;
}

QFont qtFont(const PAFont* font)
{
    return dataFor(orDefault(font)).font;
}

QString resolvedFamily(const PAFont* font)
{
    return QFontInfo(dataFor(orDefault(font)).font).family();
}

const FontMetrics& metrics(const PAFont* font)
{
    return dataFor(orDefault(font)).metrics;
}

// Measured with the draw font's own metrics as one unwrapped run of text.
float widthOfString(const PAFont* font, QStringView text)
{
    font = orDefault(font);
    const PAFontData& data = dataFor(font);
    if (font->isItalic())
        return float(data.fontMetrics.horizontalAdvance(text.toString() + QStringLiteral("..")));
    return float(data.fontMetrics.horizontalAdvance(text.toString()));
}

// std::map nodes do not move on insertion, so returned references stay valid as other characters
// are added. Each character is built at most once per font, including one with an empty outline.
const GlyphOutline& glyphFor(const PAFont* font, char32_t character)
{
    PAFontData& data = dataFor(orDefault(font));
    auto found = data.glyphs.find(character);
    if (found == data.glyphs.end())
        found = data.glyphs.emplace(character, data.buildGlyph(character)).first;
    return found->second;
}

char32_t characterAt(QStringView text, qsizetype index, int* units)
{
    // Out of range gives character 0 and 0 units, which callers can use to stop stepping.
    if (index < 0 || index >= text.size()) {
        if (units)
            *units = 0;
        return 0;
    }
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        if (units)
            *units = 2;
        return QChar::surrogateToUcs4(c, text[index + 1]);
    }
    if (units)
        *units = 1;
    // A lone high surrogate or a low surrogate with no high one before it reads as U+FFFD and
    // takes one unit.
    return c.isSurrogate() ? char32_t(0xFFFD) : char32_t(c.unicode());
}

std::vector<qsizetype> visualOrder(QStringView text)
{
    // The bidirectional algorithm as far as one line of lettering needs it:
    // strong letters, numbers and neutrals, without embeddings. It works on
    // clusters: a character with the marks that sit on it stays together.
    enum class Kind { Left, Right, Number, Neutral };
    struct Cluster
    {
        qsizetype start = 0;
        qsizetype length = 0;
        Kind kind = Kind::Neutral;
        QChar::Direction direction = QChar::DirON;
        bool space = false;
        int level = 0;
    };
    std::vector<Cluster> clusters;
    bool anyRight = false;
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        const char32_t c = characterAt(text, i, &units);
        // At least one unit per step, so the scan always moves forward.
        Cluster cluster{i, std::max(units, 1)};
        cluster.direction = QChar::direction(c);
        // Explicit embedding, override and isolate codes count as strong letters of their
        // direction; they start no embedding here.
        switch (cluster.direction) {
        case QChar::DirL:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI: cluster.kind = Kind::Left; break;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            cluster.kind = Kind::Right;
            anyRight = true;
            break;
        case QChar::DirEN:
        case QChar::DirAN: cluster.kind = Kind::Number; break;
        case QChar::DirWS:
        case QChar::DirS:
        case QChar::DirB: cluster.space = true; break;
        default: break;
        }
        i += cluster.length;
        // Marks on the character stay with it.
        while (i < text.size() && QChar::direction(characterAt(text, i)) == QChar::DirNSM) {
            int markUnits = 1;
            characterAt(text, i, &markUnits);
            i += std::max(markUnits, 1);
        }
        cluster.length = i - cluster.start;
        clusters.push_back(cluster);
    }
    // A separator between two numbers ("1-2", "3.5") and a currency or
    // percent sign beside one belong to the number.
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        Cluster& cluster = clusters[k];
        if (cluster.kind != Kind::Neutral)
            continue;
        const bool numberBefore = k > 0 && clusters[k - 1].kind == Kind::Number;
        const bool numberAfter = k + 1 < clusters.size() && clusters[k + 1].kind == Kind::Number;
        const QChar::Direction d = cluster.direction;
        if (((d == QChar::DirES || d == QChar::DirCS) && numberBefore && numberAfter)
            || (d == QChar::DirET && (numberBefore || numberAfter)))
            cluster.kind = Kind::Number;
    }
    std::vector<qsizetype> order;
    order.reserve(std::size_t(text.size()));
    // With no right-to-left cluster the identity order is returned at once, and cluster levels are
    // never worked out.
    if (!anyRight) {
        for (qsizetype i = 0; i < text.size(); ++i)
            order.push_back(i);
        return order;
    }

    // The line's direction is that of its first letter.
    int base = 0;
    for (const Cluster& cluster : clusters) {
        if (cluster.kind == Kind::Left || cluster.kind == Kind::Right) {
            base = cluster.kind == Kind::Right ? 1 : 0;
            break;
        }
    }
    const std::size_t n = clusters.size();
    // The strong direction before each cluster (numbers count as right
    // there) and after it; the line's own at either end.
    std::vector<bool> rightBefore(n), rightAfter(n), letterBeforeIsRight(n);
    bool right = base == 1;
    bool letterRight = base == 1;
    for (std::size_t k = 0; k < n; ++k) {
        rightBefore[k] = right;
        letterBeforeIsRight[k] = letterRight;
        if (clusters[k].kind == Kind::Left)
            right = letterRight = false;
        else if (clusters[k].kind == Kind::Right)
            right = letterRight = true;
        else if (clusters[k].kind == Kind::Number)
            right = true;
    }
    right = base == 1;
    for (std::size_t k = n; k-- > 0;) {
        rightAfter[k] = right;
        if (clusters[k].kind == Kind::Left)
            right = false;
        else if (clusters[k].kind != Kind::Neutral)
            right = true;
    }
    // Levels: 0 for left-to-right text in a left-to-right line, 1 for right-to-left text, 2 for
    // left-to-right text or numbers inside a right-to-left context. A neutral between two sides
    // that disagree takes the line's level.
    for (std::size_t k = 0; k < n; ++k) {
        Cluster& cluster = clusters[k];
        switch (cluster.kind) {
        case Kind::Left: cluster.level = base == 0 ? 0 : 2; break;
        case Kind::Right: cluster.level = 1; break;
        // Numbers read left to right; after a left-to-right word in a
        // left-to-right line they are part of it.
        case Kind::Number: cluster.level = (base == 0 && !letterBeforeIsRight[k]) ? 0 : 2; break;
        case Kind::Neutral:
            if (rightBefore[k] == rightAfter[k])
                cluster.level = rightBefore[k] ? 1 : (base == 0 ? 0 : 2);
            else
                cluster.level = base;
            break;
        }
    }
    // Spaces at the end of the line take the line's level.
    for (std::size_t k = n; k-- > 0 && clusters[k].space;)
        clusters[k].level = base;

    // From the highest level down to the lowest odd one, every stretch at
    // that level or above turns round.
    std::vector<std::size_t> visual(n);
    std::iota(visual.begin(), visual.end(), std::size_t(0));
    int highest = 0;
    // Starts above the largest level used, so the first odd level found replaces it; a
    // right-to-left cluster always has level 1 here.
    int lowestOdd = 3;
    for (const Cluster& cluster : clusters) {
        highest = std::max(highest, cluster.level);
        if (cluster.level % 2 == 1)
            lowestOdd = std::min(lowestOdd, cluster.level);
    }
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t k = 0; k < n;) {
            // Levels are read through visual[k], since earlier reversals have already moved
            // clusters.
            if (clusters[visual[k]].level < level) {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < n && clusters[visual[end]].level >= level)
                ++end;
            std::reverse(visual.begin() + std::ptrdiff_t(k), visual.begin() + std::ptrdiff_t(end));
            k = end;
        }
    }
    // Each cluster's units are appended in text order, so a surrogate pair or a letter with its
    // marks is never reversed internally.
    for (const std::size_t k : visual)
        for (qsizetype i = 0; i < clusters[k].length; ++i)
            order.push_back(clusters[k].start + i);
    return order;
}

} // namespace PAFontRendering
