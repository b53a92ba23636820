/*
 * Converts between the model's styled runs (CAttributedString, PAFont, ParagraphFormat) and
 * QTextDocument formats, in both directions, at a given zoom. Writing goes through charFormatOf
 * and blockFormatOf into insertStyledText, which splits runs at line breaks into blocks. Reading
 * goes through readStyledText into fontOf, colorOf and paragraphOf, which take the model values
 * carried in the formats first and fall back to Qt's own attributes. Zoom scales only shown pixel
 * sizes and tab positions. saneZoom turns any unusable zoom into 1, so every division by zoom is
 * defined.
 */
#include "StyledTextFormats.h"

#include "PAFont.h"
#include "PAFontRendering.h"
#include "PATextRootWindow.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace StyledTextFormats {

namespace {

// Style flags Qt formats carry themselves.
constexpr std::uint32_t kQtStyles = PAFont::FontStyleBold | PAFont::FontStyleItalic | PAFont::FontStyleUnderline
    | PAFont::FontStyleStrikeOut | PAFont::FontStyleSubscript | PAFont::FontStyleSuperscript;

// Beyond this a glyph is larger than any screen; Qt's rasteriser is not
// asked to make it.
constexpr int kMaxShownPixelSize = 10000;

// NaN, infinity, zero and negative zooms all become 1; for example, zoom 0 reads as 1, so
// modelSizeOf and paragraphOf never divide by zero.
double saneZoom(double zoom)
{
    return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Inserts text in the format, each line break (CRLF as one) as a new paragraph.
void insertWithBreaks(QTextCursor& cursor, const QString& text, const QTextCharFormat& format)
{
    qsizetype from = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (!isLineBreak(text[i]))
            continue;
        // Empty pieces are skipped, so "a\n\nb" inserts "a", a block, a block, then "b".
        if (i > from)
            cursor.insertText(text.mid(from, i - from), format);
        // The new block keeps the current block format and takes the run's character format as its
        // own char format; readStyledText reads that back as the format of the "\n" that ends the
        // paragraph.
        cursor.insertBlock(cursor.blockFormat(), format);
        // After a CR, a following LF is consumed, so "a\r\nb" makes two paragraphs rather than
        // three.
        if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    // Text after the last break; a piece that ends in a break adds nothing here and leaves the new
    // block empty.
    if (from < size)
        cursor.insertText(text.mid(from), format);
}

QString withNewlines(QString text)
{
    // Shift+Return in the window makes a line separator: the model knows one break.
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace

// AlignAbsolute keeps left and right from being mirrored in right-to-left text; centre and justify
// need no direction.
Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Justify: return Qt::AlignJustify;
    // Left falls through to the shared return, which also catches any value outside the
    // enumerators.
    case TextAlignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// AlignAbsolute is ignored, so qtAlignment's output maps back to the same value; centre is tested
// first, so a mask holding both centre and right reads as centre.
TextAlignment alignmentOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return TextAlignment::Center;
    if (alignment & Qt::AlignJustify)
        return TextAlignment::Justify;
    if (alignment & Qt::AlignRight)
        return TextAlignment::Right;
    return TextAlignment::Left;
}

QTextOption::TabType qtTabType(TabStop::Kind kind)
{
    switch (kind) {
    case TabStop::Center: return QTextOption::CenterTab;
    case TabStop::Right: return QTextOption::RightTab;
    // The '.' delimiter itself is supplied by blockFormatOf.
    case TabStop::Decimal: return QTextOption::DelimiterTab;
    case TabStop::Left: break;
    }
    return QTextOption::LeftTab;
}

// Twips over TwipsPerPageUnit gives page units, times zoom gives pixels. For example, 9 units at
// zoom 1.5 is 13.5, which rounds to 14. The result is clamped to 1..kMaxShownPixelSize.
int shownPixelSize(std::int32_t twips, double zoom)
{
    const double pixels = double(twips) / PAFont::TwipsPerPageUnit * saneZoom(zoom);
    return int(std::clamp(std::round(pixels), 1.0, double(kMaxShownPixelSize)));
}

QFont layoutFont(const PAFont* font, double zoom)
{
    if (!font)
        font = PAFont::defaultFont();
    QFont qt = PAFontRendering::qtFont(font);
    qt.setHintingPreference(QFont::PreferNoHinting);
    // Text is painted on transparent pictures, where sub-pixel colour
    // fringes have nothing to match.
    qt.setStyleStrategy(QFont::StyleStrategy(qt.styleStrategy() | QFont::NoSubpixelAntialias));
    // At zoom 1 the size set by qtFont stands. Otherwise the model size is clamped to
    // kMinFontSize..kMaxFontSize, converted by kTwipsPerUnit and shown as a whole pixel size.
    if (saneZoom(zoom) != 1.0)
        qt.setPixelSize(shownPixelSize(std::clamp(font->size(), kMinFontSize, kMaxFontSize) * kTwipsPerUnit, zoom));
    return qt;
}

QTextCharFormat charFormatOf(const PAFont* font, PackedColor color, double zoom)
{
    if (!font)
        font = PAFont::defaultFont();
    QTextCharFormat format;
    // FontPropertiesAll writes every font property into the format, so none is inherited from the
    // surrounding text.
    format.setFont(layoutFont(font, zoom), QTextCharFormat::FontPropertiesAll);
    // The engine keeps red, green and blue; text is drawn opaque.
    format.setForeground(QColor(colorRed(color), colorGreen(color), colorBlue(color)));
    const std::uint32_t style = font->style();
    if (style & PAFont::FontStyleSubscript)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (style & PAFont::FontStyleSuperscript)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    // The multiply is done in 64 bits before narrowing. The exact model size is kept so reading
    // back does not depend on the rounded pixel size.
    format.setProperty(ModelSizeProperty, int(std::int64_t(font->size()) * kTwipsPerUnit));
    format.setProperty(ModelFaceProperty, font->family());
    // Only flags without a Qt counterpart are stored; when there are none the property is absent,
    // and fontOf reads it as 0.
    if (const std::uint32_t extra = style & ~kQtStyles)
        format.setProperty(ModelStyleProperty, int(extra));
    return format;
}

QTextCharFormat charFormatOf(const TextRun& run, double zoom)
{
    return charFormatOf(run.font, run.color, zoom);
}

void setModelSize(QTextCharFormat& format, std::int32_t twips, double zoom)
{
    format.setProperty(ModelSizeProperty, int(twips));
    // The point size is cleared, so only the pixel size decides the shown size.
    format.setProperty(QTextFormat::FontPixelSize, shownPixelSize(twips, zoom));
    format.clearProperty(QTextFormat::FontPointSize);
}

std::int32_t modelSizeOf(const QTextCharFormat& format, double zoom)
{
    if (format.hasProperty(ModelSizeProperty))
        return format.intProperty(ModelSizeProperty);
    // Without a carried size the pixel size is unscaled and rounded up to whole units. For
    // example, 14 px at zoom 1.5 is 9.33, which becomes 10 units, so an uncarried size can come
    // back up to a unit larger.
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return std::int32_t(std::ceil(format.intProperty(QTextFormat::FontPixelSize) / saneZoom(zoom))) * kTwipsPerUnit;
    return PAFont::DefaultTextSize * kTwipsPerUnit;
}

QTextBlockFormat blockFormatOf(const ParagraphFormat& paragraph, double zoom)
{
    zoom = saneZoom(zoom);
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(paragraph.has(ParagraphFormat::Alignment) ? paragraph.alignment
                                                                              : TextAlignment::Left));
    // Every paragraph gets the proportional line height, whatever the model paragraph holds.
    format.setLineHeight(PATextRootWindow::kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
    // Tab stops are set only when the flag is present and the list is non-empty; otherwise Qt's
    // default tab distance applies.
    if (paragraph.has(ParagraphFormat::TabStops) && !paragraph.tabStops.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const TabStop& stop : paragraph.tabStops) {
            // A twip position becomes page units, then is scaled by zoom like the font sizes.
            const qreal position = qreal(stop.position) / PAFont::TwipsPerPageUnit * zoom;
            tabs.append(stop.kind == TabStop::Decimal ? QTextOption::Tab(position, QTextOption::DelimiterTab, u'.')
                                                      : QTextOption::Tab(position, qtTabType(stop.kind)));
        }
        // The engine takes stops in order of position.
        std::sort(tabs.begin(), tabs.end(),
                  [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
        format.setTabPositions(tabs);
    }
    // The whole model paragraph rides along, so paragraphOf returns it unchanged except for
    // alignment.
    format.setProperty(ModelParagraphProperty, QVariant::fromValue(paragraph));
    return format;
}

const PAFont* fontOf(const QTextCharFormat& format, double zoom)
{
    QString face = format.stringProperty(ModelFaceProperty);
    if (face.isEmpty()) {
        const QStringList families = format.fontFamilies().toStringList();
        face = families.isEmpty() ? QString::fromUtf16(PAFont::DefaultTextFamily) : families.first();
    }
    // Integer division truncates twips to whole units, then the result is raised to at least
    // kMinFontSize; there is no upper limit here.
    const std::int32_t size = std::max(modelSizeOf(format, zoom) / kTwipsPerUnit, kMinFontSize);
    // Carried flags lose any Qt-held bits. The Qt effects below come from the format itself, so
    // bold or italic edited in the window override anything carried.
    std::uint32_t style = std::uint32_t(format.intProperty(ModelStyleProperty)) & ~kQtStyles;
    // Only Bold or heavier counts; a DemiBold weight reads as not bold.
    if (format.fontWeight() >= QFont::Bold)
        style |= PAFont::FontStyleBold;
    if (format.fontItalic())
        style |= PAFont::FontStyleItalic;
    if (format.fontUnderline())
        style |= PAFont::FontStyleUnderline;
    if (format.fontStrikeOut())
        style |= PAFont::FontStyleStrikeOut;
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        style |= PAFont::FontStyleSubscript;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        style |= PAFont::FontStyleSuperscript;
    return PAFont::fontWithFamily(face, size, style);
}

PackedColor colorOf(const QTextCharFormat& format)
{
    // A format with no brush, or an empty one, reads as opaque black.
    if (!format.hasProperty(QTextFormat::ForegroundBrush) || format.foreground().style() == Qt::NoBrush)
        return kOpaqueBlack;
    return format.foreground().color().rgb() | 0xFF000000u;
}

ParagraphFormat paragraphOf(const QTextBlockFormat& format, double zoom)
{
    ParagraphFormat paragraph;
    const QVariant carried = format.property(ModelParagraphProperty);
    // A carried paragraph wins outright. Only a format without one, for example one made by the
    // window, is rebuilt from Qt's tab positions.
    if (carried.canConvert<ParagraphFormat>()) {
        paragraph = carried.value<ParagraphFormat>();
    } else {
        const QList<QTextOption::Tab> tabs = format.tabPositions();
        for (const QTextOption::Tab& tab : tabs) {
            TabStop stop;
            stop.position = TabStop::clampedPosition(
                std::llround(tab.position / saneZoom(zoom) * PAFont::TwipsPerPageUnit));
            stop.kind = tab.type == QTextOption::CenterTab ? TabStop::Center
                : tab.type == QTextOption::RightTab        ? TabStop::Right
                : tab.type == QTextOption::DelimiterTab    ? TabStop::Decimal
                                                           : TabStop::Left;
            paragraph.addTabStop(stop);
        }
        if (!paragraph.tabStops.empty())
            paragraph.mask |= ParagraphFormat::TabStops;
    }
    // Alignment is the one paragraph attribute the window changes.
    const TextAlignment shown = alignmentOf(format.alignment());
    const TextAlignment loaded = paragraph.has(ParagraphFormat::Alignment) ? paragraph.alignment : TextAlignment::Left;
    // The mask is touched only when the shown alignment differs, so an unset alignment stays unset
    // while Left is shown.
    if (shown != loaded) {
        paragraph.alignment = shown;
        paragraph.mask |= ParagraphFormat::Alignment;
    }
    return paragraph;
}

void insertStyledText(QTextCursor& cursor, const CAttributedString& text, double zoom)
{
    QTextDocument* document = cursor.document();
    if (!document)
        return;
    // The edit block groups all inserts into a single undo step.
    cursor.beginEditBlock();
    for (int i = 0; i < text.runCount(); ++i) {
        const TextRun& run = text.run(i);
        const QString piece = text.runText(i);
        if (piece.isEmpty())
            continue;
        const int start = cursor.position();
        insertWithBreaks(cursor, piece, charFormatOf(run, zoom));
        // A paragraph mark belongs to the paragraph it ends.
        const QTextBlockFormat paragraph = blockFormatOf(run.paragraph, zoom);
        // One position back from the cursor keeps a run that ends in a break from formatting the
        // new empty block after it. For example, a run of just "\n" inserted at s leaves the
        // cursor at s+1, so last is the block at s, the one the mark ends.
        const QTextBlock last = document->findBlock(std::max(start, cursor.position() - 1));
        // Each run reapplies its format to every block it touches, so a later run in the same
        // paragraph overrides an earlier one.
        for (QTextBlock block = document->findBlock(start); block.isValid(); block = block.next()) {
            QTextCursor(block).setBlockFormat(paragraph);
            if (block == last)
                break;
        }
    }
    cursor.endEditBlock();
}

CAttributedString readStyledText(const QTextDocument& document, int start, int end, double zoom)
{
    CAttributedString result;
    start = std::max(start, 0);
    // The last position is the document's final paragraph mark.
    end = std::min(end, document.characterCount() - 1);
    if (start >= end)
        return result;

    QTextBlock block = document.findBlock(start);
    ParagraphFormat previousParagraph;
    bool havePrevious = false;
    for (; block.isValid() && block.position() <= end; block = block.next()) {
        const ParagraphFormat paragraph = paragraphOf(block.blockFormat(), zoom);
        // The mark that ends the previous paragraph lies just before this block.
        const int mark = block.position() - 1;
        // A mark is emitted only when it lies inside the range. For the first block in range, the
        // paragraph it ends is read from the previous block, since none has been seen yet.
        if (mark >= start && mark < end) {
            const QTextCharFormat markFormat = block.charFormat();
            result.appendString(QStringLiteral("\n"), fontOf(markFormat, zoom), colorOf(markFormat),
                                havePrevious ? previousParagraph : paragraphOf(block.previous().blockFormat(), zoom));
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments are clipped to [start, end), so a range can begin or end inside one.
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from >= to)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            result.appendString(withNewlines(fragment.text().mid(from - fragment.position(), to - from)),
                                fontOf(format, zoom), colorOf(format), paragraph);
        }
        previousParagraph = paragraph;
        havePrevious = true;
    }
    // Adjacent runs with equal font, colour and paragraph are joined, for example the fragments
    // around a mark that share its format.
    result.mergeRuns();
    return result;
}

} // namespace StyledTextFormats
