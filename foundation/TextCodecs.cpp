/*
 * Converts geometry, colours and fonts to and from their text forms. The readers for points,
 * rectangles and colours drive FormatScanner through chains of literal and real calls. In the
 * &&-joined chains the first mismatch stops everything, and fields not yet reached keep their
 * defaults. Numbers come from NumberText::leadingReal and pass through saturatedFloat. Font text
 * takes the quoted reader when an apostrophe follows its first character, and the word-by-word
 * reader otherwise. The writers build the same forms with NumberText formatting, and PAFont turns
 * a description into a font.
 */
#include "TextCodecs.h"

#include "NumberText.h"
#include "PAFont.h"

#include <cmath>

namespace {

// Reads text the way sscanf reads a format of literal characters and "%f":
// a number skips leading blanks, a blank in the format matches any run of
// blanks, any other literal must match the next character.
class FormatScanner
{
public:
    explicit FormatScanner(QStringView text) : m_text(text) {}

    bool literal(QChar expected)
    {
        // Once a call has failed every later call fails too, so a chain stays failed even where it
        // is not joined by &&.
        if (m_failed)
            return false;
        // A blank in the format matches zero or more blanks and never fails.
        if (expected == u' ') {
            skipBlanks();
            return true;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == expected) {
            ++m_pos;
            return true;
        }
        m_failed = true;
        return false;
    }

    bool real(float& value)
    {
        if (m_failed)
            return false;
        skipBlanks();
        const QStringView rest = m_text.mid(m_pos);
        bool found = false;
        const double parsed = NumberText::leadingReal(rest, &found);
        if (!found) {
            m_failed = true;
            return false;
        }
        value = NumberText::saturatedFloat(parsed);
        // Moves past the number by numberLength's own measure of its sign, digits, fraction and
        // exponent.
        m_pos += numberLength(rest);
        return true;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    static qsizetype numberLength(QStringView text)
    {
        qsizetype i = 0;
        auto digits = [&] {
            while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
                ++i;
        };
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        digits();
        if (i < text.size() && text[i] == u'.') {
            ++i;
            digits();
        }
        // An exponent counts only when a digit follows the e and its optional sign: "2e+x"
        // measures 1, stopping before the e.
        if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
            qsizetype j = i + 1;
            if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
                ++j;
            if (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
                i = j;
                digits();
            }
        }
        return i;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

QStringView fromFirstBrace(QStringView text)
{
    // Text before the first brace is skipped, so "at {1, 2}" reads like "{1, 2}"; with no brace
    // the view is empty, the first literal fails and every field stays zero.
    const qsizetype brace = text.indexOf(u'{');
    return brace < 0 ? QStringView() : text.mid(brace);
}

// Removes and returns the text before the separator; a missing separator
// yields the empty string and consumes nothing.
QString splitOff(QStringView& rest, QStringView separator)
{
    const qsizetype at = rest.indexOf(separator);
    if (at < 0)
        return QString();
    QString before = rest.left(at).toString();
    rest = rest.mid(at + separator.size());
    return before;
}

std::int32_t wholeSize(double size)
{
    // The negated comparison also catches NaN, which gives 0. For example -3e9 gives INT32_MIN and
    // 3e9 gives INT32_MAX. In-range values truncate toward zero, so 12.9 gives 12 and -1.5 gives
    // -1.
    if (!(size > -2147483648.0))
        return size < 0 ? INT32_MIN : 0;
    if (size >= 2147483647.0)
        return INT32_MAX;
    return std::int32_t(std::trunc(size));
}

FontDescription quotedFont(QStringView text)
{
    QStringView rest = text;
    // Tracing "12 'Arial' italic bold 'Arial'": the size is "12", the first face "Arial", the
    // style "italic", the weight "bold" and the second face "Arial".
    const QString size = splitOff(rest, u" '");
    const QString firstFace = splitOff(rest, u"' ");
    const QString style = splitOff(rest, u" ");
    const QString weight = splitOff(rest, u" '");
    const QString secondFace = splitOff(rest, u"'");
    FontDescription font;
    // The trailing face wins; when it is missing, for instance because no closing quote follows,
    // the first face is used.
    font.face = secondFace.isEmpty() ? firstFace : secondFace;
    font.size = wholeSize(NumberText::leadingReal(size));
    // Style and weight compare without regard to case here, but exactly in the unquoted form.
    font.italic = style.compare(u"italic", Qt::CaseInsensitive) == 0;
    font.bold = weight.compare(u"bold", Qt::CaseInsensitive) == 0;
    return font;
}

// "%f %s %s %s %128c": size, a word, style word, weight word, the rest.
FontDescription unquotedFont(QStringView text)
{
    FontDescription font;
    qsizetype pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    };
    auto word = [&]() -> QString {
        skipBlanks();
        const qsizetype start = pos;
        while (pos < text.size() && !text[pos].isSpace())
            ++pos;
        return text.mid(start, pos - start).toString();
    };
    const QString sizeWord = word();
    bool found = false;
    const double size = NumberText::leadingReal(sizeWord, &found);
    // A first word that is not a number leaves the whole description at its defaults.
    if (!found)
        return font;
    font.size = wholeSize(size);
    const QString single = word();
    const QString style = word();
    const QString weight = word();
    skipBlanks();
    // Everything after the weight word is the face, blanks included, cut to
    // kMaxUnquotedFaceLength. With nothing left, the second word is used. So "12 Arial normal bold
    // Times New Roman" gives the face "Times New Roman", bold and not italic.
    const QString rest = text.mid(pos, kMaxUnquotedFaceLength).toString();
    font.face = rest.isEmpty() ? single : rest;
    font.italic = style == u"italic";
    font.bold = weight == u"bold";
    return font;
}

} // namespace

const PAFont* FontDescription::font() const
{
    return PAFont::fontWithFamily(face, size, italic, bold);
}

Point pointFromString(QStringView text)
{
    Point p;
    FormatScanner scan(fromFirstBrace(text));
    // Only "{x, y" is required and the closing brace is not checked, so "{1, 2" reads as (1, 2);
    // "{3,4}" also reads, since the blank literal matches no blanks.
    scan.literal(u'{') && scan.real(p.x) && scan.literal(u',') && scan.literal(u' ') && scan.real(p.y);
    return p;
}

Size sizeFromString(QStringView text)
{
    return sizeFromPoint(pointFromString(text));
}

Rect rectFromString(QStringView text)
{
    Rect r;
    FormatScanner scan(fromFirstBrace(text));
    // A mismatch part-way leaves the later fields at zero: "{{1, 2}}" gives origin (1, 2) and a
    // zero size, because a '}' stands where ',' is expected.
    scan.literal(u'{') && scan.literal(u'{') && scan.real(r.origin.x) && scan.literal(u',')
        && scan.literal(u' ') && scan.real(r.origin.y) && scan.literal(u'}') && scan.literal(u',')
        && scan.literal(u' ') && scan.literal(u'{') && scan.real(r.size.width) && scan.literal(u',')
        && scan.literal(u' ') && scan.real(r.size.height);
    return r;
}

QString stringFromPoint(Point p)
{
    return u'{' + NumberText::formatG(p.x) + QStringLiteral(", ") + NumberText::formatG(p.y) + u'}';
}

QString stringFromSize(Size s)
{
    return stringFromPoint(pointFromSize(s));
}

QString stringFromRect(const Rect& r)
{
    return QStringLiteral("{{") + NumberText::formatG(r.origin.x) + QStringLiteral(", ") + NumberText::formatG(r.origin.y) + QStringLiteral("}, {")
        + NumberText::formatG(r.size.width) + QStringLiteral(", ") + NumberText::formatG(r.size.height) + QStringLiteral("}}");
}

QString exactStringFromSize(Size s)
{
    return u'{' + NumberText::formatExact(s.width) + QStringLiteral(", ") + NumberText::formatExact(s.height) + u'}';
}

QString exactStringFromRect(const Rect& r)
{
    return QStringLiteral("{{") + NumberText::formatExact(r.origin.x) + QStringLiteral(", ")
        + NumberText::formatExact(r.origin.y) + QStringLiteral("}, {") + NumberText::formatExact(r.size.width)
        + QStringLiteral(", ") + NumberText::formatExact(r.size.height) + QStringLiteral("}}");
}

PackedColor colorFromString(QStringView text)
{
    // When the text runs out, the colour components stay 0 and alpha stays 1, which is opaque;
    // each value is then turned into a byte by colorByteFromUnit.
    float components[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    FormatScanner scan(text);
    for (float& component : components) {
        // Components are separated only by blanks, which real skips; the first non-number stops
        // reading and leaves the rest at their defaults.
        if (!scan.real(component))
            break;
    }
    return packColor(colorByteFromUnit(components[0]), colorByteFromUnit(components[1]),
                     colorByteFromUnit(components[2]), colorByteFromUnit(components[3]));
}

QString stringFromColor(PackedColor color)
{
    return NumberText::formatF(colorRed(color) / 255.0) + u' ' + NumberText::formatF(colorGreen(color) / 255.0)
        + u' ' + NumberText::formatF(colorBlue(color) / 255.0) + u' '
        + NumberText::formatF(colorAlpha(color) / 255.0);
}

FontDescription fontFromString(QStringView text)
{
    // The quoted form is used when an apostrophe appears at index 1 or later; an apostrophe only
    // at index 0, or none at all, goes to the unquoted reader.
    if (text.indexOf(u'\'') >= 1)
        return quotedFont(text);
    return unquotedFont(text);
}

QString stringFromFont(const FontDescription& font)
{
    // The face is written twice, each time in quotes, so the quoted reader finds it as the second
    // face and returns it.
    return NumberText::formatF(font.size) + QStringLiteral(" '") + font.face + QStringLiteral("' ") + (font.italic ? QStringLiteral("italic") : QStringLiteral("normal"))
        + u' ' + (font.bold ? QStringLiteral("bold") : QStringLiteral("normal")) + QStringLiteral(" '") + font.face + u'\'';
}

QString stringFromFont(const PAFont* font)
{
    return font ? font->fontString() : QString();
}

QString fontStyleText(const PAFont* font)
{
    if (!font)
        return QString();
    return QStringLiteral("font: ") + font->fontString() + QStringLiteral("; ");
}

const PAFont* fontFromStyleText(QStringView text)
{
    QStringView body = text.trimmed();
    // Drops an optional "font:" prefix and everything from the last semicolon on. So "font: 12 'A'
    // normal normal 'A'; " leaves only the font text. A body that is empty after trimming means no
    // font.
    if (body.startsWith(u"font:"))
        body = body.mid(5);
    const qsizetype semicolon = body.lastIndexOf(u';');
    if (semicolon >= 0)
        body = body.left(semicolon);
    body = body.trimmed();
    if (body.isEmpty())
        return nullptr;
    // The parsed description becomes a font through PAFont::fontWithFamily.
    return fontFromString(body).font();
}
