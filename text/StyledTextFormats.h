#pragma once

#include "CAttributedString.h"
#include "TextFormats.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextOption>

#include <cstdint>

class PAFont;
class QTextCursor;
class QTextDocument;

// Styled text in a QTextDocument, shared by the text host (which lays out in
// page units, zoom 1) and the in-place edit window (which shows the page at
// the view's zoom).
//
// A font of size S shows at S × zoom pixels, whole pixels because that is
// what QFont keeps. So that nothing is lost at fractional zooms, every
// character format also carries the model's own size (in twips), face and
// the style flags Qt has no place for, and every paragraph the model's whole
// paragraph format; reading back takes the model values from there and only
// what the user can change in the window (effects, colour, alignment) from
// the Qt formats. Loading any text and reading it back therefore gives the
// same runs at any zoom, as often as it is done.
namespace StyledTextFormats {

// Model values riding in Qt formats.
enum Property : int {
    // int: the model font size in twips (20 per page unit).
    ModelSizeProperty = QTextFormat::UserProperty + 1,
    // QString: the face as stored, even when Qt draws a substitute.
    ModelFaceProperty,
    // int: PAFont style flags without a Qt counterpart (FontStyleNoClearType).
    ModelStyleProperty,
    // ParagraphFormat, on block formats.
    ModelParagraphProperty,
};

Qt::Alignment qtAlignment(TextAlignment alignment);
TextAlignment alignmentOf(Qt::Alignment alignment);
QTextOption::TabType qtTabType(TabStop::Kind kind);

// The font text is laid out in: the face (with its substitute), pixel size
// max(1, round(size × zoom)), weight, italic, underline and strike-out,
// unhinted and without sub-pixel anti-aliasing.
QFont layoutFont(const PAFont* font, double zoom = 1.0);

// The shown pixel size of a model size in twips at zoom (at least 1).
int shownPixelSize(std::int32_t twips, double zoom);

// A run's character format: the layout font, its colour made opaque,
// subscript or superscript, and the model properties.
QTextCharFormat charFormatOf(const TextRun& run, double zoom = 1.0);
QTextCharFormat charFormatOf(const PAFont* font, PackedColor color, double zoom = 1.0);

// Sets the model size (twips) and the shown pixel size that follows from it.
void setModelSize(QTextCharFormat& format, std::int32_t twips, double zoom);
// The model size in twips: the carried one, else the shown size unscaled,
// else the default size.
std::int32_t modelSizeOf(const QTextCharFormat& format, double zoom);

// A paragraph's block format: alignment, 1.2-line spacing (display only),
// the tab stops in order of position and scaled by zoom, and the model
// paragraph.
QTextBlockFormat blockFormatOf(const ParagraphFormat& paragraph, double zoom = 1.0);

// The model font, colour and paragraph of Qt formats.
const PAFont* fontOf(const QTextCharFormat& format, double zoom);
PackedColor colorOf(const QTextCharFormat& format);
ParagraphFormat paragraphOf(const QTextBlockFormat& format, double zoom);

// Inserts the runs at the cursor, each in its character format; every line
// break ("\n", "\r\n", "\r", U+2028, U+2029) becomes a paragraph break, and
// a run's paragraph format holds for every paragraph it touches (a later run
// in the same paragraph overrides it). The cursor ends after the text.
void insertStyledText(QTextCursor& cursor, const CAttributedString& text, double zoom);

// The text between two document positions as runs: fragment by fragment,
// a paragraph break as "\n" in the format of the paragraph it ends, equal
// neighbours merged. The document's final paragraph mark is never part of
// it. Without text, no runs.
CAttributedString readStyledText(const QTextDocument& document, int start, int end, double zoom);

} // namespace StyledTextFormats

Q_DECLARE_METATYPE(ParagraphFormat)
