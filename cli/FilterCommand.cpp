/*
 * Implements the "filter" command: filterPicture checks the output extension and the options,
 * reads the input picture, and either writes it unchanged or runs it through applyPreset with
 * optional inversion and tint before writing it. Bad command lines throw Cli::UsageError, and bad
 * names or data throw Cli::DataError. A namespace-scope CliCommandRegistration object pairs the
 * command's name, usage, help text and options with filterPicture.
 */
#include "CliCommand.h"
#include "PictureFiles.h"

#include "PAImage.h"
#include "PaneloraFilter.h"

#include <QRegularExpression>

namespace {

// The preset name that means no preset; it is also the --preset default, so leaving the option out
// behaves like passing "None".
const QString kNoPreset = QStringLiteral("None");

// "#RRGGBB" (fully tinted) or "#RRGGBBAA" (AA the strength of the tint).
PackedColor parseColor(const QString& text)
{
    // Static, so the pattern is compiled once. It is anchored at both ends, so a missing '#',
    // wrong length or trailing text fails; the optional second group holds the alpha byte.
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw Cli::UsageError{QStringLiteral("\"--colorize\" needs a colour as #RRGGBB or #RRGGBBAA, not \"%1\"").arg(text)};
    const uint rgb = match.captured(1).toUInt(nullptr, 16);
    const uint alpha = match.captured(2).isEmpty() ? 255 : match.captured(2).toUInt(nullptr, 16);
    // Alpha goes in the top byte above the colour: "#FF8000" gives 0xFFFF8000, and "#FF800080"
    // gives 0x80FF8000.
    return PackedColor((alpha << 24) | rgb);
}

int filterPicture(const Cli::Arguments& arguments)
{
    const QString input = arguments.positional[0];
    const QString output = arguments.positional[1];
    // The output extension is checked before anything is read, so a bad output name fails without
    // loading the input.
    if (Cli::pictureFormatForPath(output).isEmpty())
        throw Cli::UsageError{QStringLiteral("cannot write \"%1\": the output must end in one of %2")
                                  .arg(output, Cli::writablePictureExtensions())};
    const QString preset = arguments.value(QStringLiteral("preset"), kNoPreset);
    const bool invert = arguments.has(QStringLiteral("invert"));
    const bool colorize = arguments.has(QStringLiteral("colorize"));
    // The colour is parsed only when --colorize is given, so a malformed colour is an error only
    // then.
    const PackedColor color = colorize ? parseColor(arguments.value(QStringLiteral("colorize"))) : kOpaqueBlack;
    const int quality = arguments.intValue(QStringLiteral("quality"), 90, 1, 100);
    // Only a warning: the quality value is still passed to writePicture on both paths, whatever
    // the format.
    if (arguments.has(QStringLiteral("quality")) && Cli::pictureFormatForPath(output) != "jpeg")
        Cli::warn(QStringLiteral("--quality applies to JPEG output only; ignored for %1").arg(output));

    // Unknown presets are rejected before the input is read, so a mistyped name costs no picture
    // load.
    if (preset != kNoPreset && !presetNamed(preset))
        throw Cli::DataError{preset, QStringLiteral("no such preset (\"panelora-cli presets\" lists them)")};

    const RefPtr<PAImage> picture = Cli::readPicture(input);
    if (preset == kNoPreset && !invert && !colorize) {
        // A picture on a page without a filter is drawn as it is, not through
        // the working image, which would take a level off most bytes.
        Cli::writePicture(picture->toStraightImage(), output, quality);
        return Cli::kSuccess;
    }
    // A null result from applyPreset is reported as a memory failure against the input path.
    const RefPtr<PAImage> filtered = applyPreset(preset, *picture, invert, colorize, color);
    if (!filtered)
        throw Cli::DataError{input, QStringLiteral("not enough memory to filter the picture")};
    // The pipeline gives no alpha; the file gets none either.
    Cli::writePicture(filtered->image().convertToFormat(QImage::Format_RGB888), output, quality);
    return Cli::kSuccess;
}

const Cli::CliCommandRegistration registration{Cli::CliCommand{
    QStringLiteral("filter"),
    QStringLiteral("IN OUT [--preset NAME] [--invert] [--colorize #RRGGBB] [--quality 1..100]"),
    QStringLiteral("run a picture through a filter preset"),
    QStringLiteral("Runs the picture IN through a filter preset (then inverts and tints it when asked, as a\n"
                   "picture on a page is) and writes OUT in the format of its extension: .png, .jpg, .tif\n"
                   "or .bmp. The result has no transparency. With the preset \"None\" and neither --invert\n"
                   "nor --colorize the pixels are written as they are, transparency included."),
    {
        {QStringLiteral("preset"), QStringLiteral("NAME"), QStringLiteral("the preset to apply (default \"None\")")},
        {QStringLiteral("invert"), QString(), QStringLiteral("invert the colours after the preset")},
        {QStringLiteral("colorize"), QStringLiteral("#RRGGBB"),
         QStringLiteral("tint with a colour after that; #RRGGBBAA sets the tint's strength")},
        {QStringLiteral("quality"), QStringLiteral("1..100"), QStringLiteral("JPEG quality (default 90)")},
    },
    2,
    2,
    filterPicture,
}};

} // namespace
