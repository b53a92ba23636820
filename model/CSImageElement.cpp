/*
 * Draws a picture element and keeps several caches of it. The source picture, or a sign when it
 * cannot be shown, is stretched to the frame's pixel size (the working picture) and then filtered
 * by the style's settings. m_needsResample and m_needsRefilter mark these caches stale, and
 * drawing rebuilds them. Two process-wide lists keep, within byte budgets, a device-pixel screen
 * copy and an output-resolution filtered picture, and drop the one drawn longest ago first. Frame
 * edits can keep the aspect ratio, with undo, and the element has archive and XML forms.
 */
#include "CSImageElement.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "CAGGraphics.h"
#include "CGraphicsInterface.h"
#include "CSStylesheet.h"
#include "CSUndoSetAspectRatio.h"
#include "CSUndoSetFlipHorizontal.h"
#include "CSUndoSetFlipVertical.h"
#include "CSUndoSetMaintainAspectRatio.h"
#include "NotificationNames.h"
#include "PaneloraFilter.h"
#include "ScopedCurrentContext.h"
#include "Preferences.h"
#include "Resources.h"
#include "StyleKeys.h"
#include "TextCodecs.h"
#include "XmlSupport.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>

namespace {

// The qualified keys a picture draws with, made once: drawing looks them up
// for every picture on every repaint.
struct ImageKeys
{
    QString filter = QStringLiteral("Image.Filter");
    QString invert = QStringLiteral("Image.Invert");
    QString colorize = QStringLiteral("Image.Colorize");
    QString colorizeColor = QStringLiteral("Image.ColorizeColor");
    QString drawShadow = QStringLiteral("Image.DrawShadow");
    QString shadowColor = QStringLiteral("Image.ShadowColor");
    QString shadowBlurRadius = QStringLiteral("Image.ShadowBlurRadius");
    QString shadowXOffset = QStringLiteral("Image.ShadowXOffset");
    QString shadowYOffset = QStringLiteral("Image.ShadowYOffset");
    QString drawFrame = QStringLiteral("Image.DrawFrame");
    QString frameColor = QStringLiteral("Image.FrameColor");
    QString frameWidth = QStringLiteral("Image.FrameWidth");
    // A preference, not a style attribute; draw reads it through prefBool.
    QString screenResolutionPreference = QStringLiteral("FilterImagesAtScreenResPreference");
};

const ImageKeys& keys()
{
    // Built once, on the first call.
    static const ImageKeys table;
    return table;
}

// The interpolation modes the context keeps in its state.
constexpr int kNearestNeighborInterpolation = 5;
constexpr int kHighQualityInterpolation = 7;

// Ratios beyond these are no picture's.
constexpr float kMinAspectRatio = 1.0e-3f;
// sanitizedRatio clamps every valid ratio into this range.
constexpr float kMaxAspectRatio = 1.0e3f;

// Caps the resolution used to size output pictures, whatever the stylesheet asks for.
constexpr std::int32_t kMaxOutputDPI = 4800;

// Process-wide: one switch for every picture element.
bool g_fastDrawing = false;

// A pixel size of at least 1 x 1, reduced (keeping its shape) to at most
// kMaxCachedPixels.
QSize boundedPixelSize(double width, double height)
{
    // Each side is floored and then kept at 1 or more; e.g. 0.4 x 10.7 becomes 1 x 10.
    width = std::max(1.0, std::floor(width));
    height = std::max(1.0, std::floor(height));
    const double limit = double(CSImageElement::kMaxCachedPixels);
    if (width * height > limit) {
        // One factor for both sides keeps the shape: when the limit is a quarter of the area, the
        // factor is 0.5, so 4000 x 3000 becomes 2000 x 1500.
        const double shrink = std::sqrt(limit / (width * height));
        width = std::max(1.0, std::floor(width * shrink));
        height = std::max(1.0, std::floor(height * shrink));
    }
    return QSize(int(width), int(height));
}

// The frame's working size at one pixel per page unit.
QSize workingPixelSize(const Rect& frame)
{
    const Rect covered = integralRect(frame);
    return boundedPixelSize(covered.width(), covered.height());
}

// The whole picture stretched to the size, averaging the pixels each target
// pixel covers when it shrinks (so fine detail does not alias), with the
// picture's own depth.
RefPtr<PAImage> stretchedPicture(const PAImage& picture, QSize size)
{
    if (!picture.isLoaded() || size.isEmpty())
        return RefPtr<PAImage>();
    QImage stretched = picture.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (stretched.isNull())
        return RefPtr<PAImage>();
    // Scaling may change the pixel format, so a 24-bit picture is converted back to 24-bit BGR to
    // keep its own depth.
    if (picture.bitsPerPixel() == 24 && stretched.format() != QImage::Format_BGR888)
        stretched = stretched.convertToFormat(QImage::Format_BGR888);
    if (stretched.isNull())
        return RefPtr<PAImage>();
    return RefPtr<PAImage>(new PAImage(stretched));
}

float sanitizedRatio(float ratio)
{
    // A non-finite or non-positive ratio becomes 0, which this element treats as no ratio known.
    if (!std::isfinite(ratio) || ratio <= 0.0f)
        return 0.0f;
    return std::clamp(ratio, kMinAspectRatio, kMaxAspectRatio);
}

// Grows both sides by one factor until neither is below the minimum.
Size grownToMinimum(Size size, float minimum)
{
    const float shortest = std::min(size.width, size.height);
    // The size comes back unchanged when its shortest side is zero or less, is NaN, or already
    // meets the minimum. Otherwise 2 x 10 with minimum 4 grows by 2, to 4 x 20.
    if (!(shortest < minimum) || shortest <= 0.0f)
        return size;
    const float grow = minimum / shortest;
    return Size{std::max(minimum, size.width * grow), std::max(minimum, size.height * grow)};
}

bool isCornerHandle(int handle)
{
    // Handles are numbered 0 to 7; these four are the corners.
    return handle == 0 || handle == 2 || handle == 5 || handle == 7;
}

void drawOutput(const RefPtr<PAImage>& output, const Rect& target)
{
    CGraphicsInterface* context = CurrentContext();
    // When printing, the interpolation is left as the context has it.
    if (!IsPrinting())
        context->SetInterpolationMode(kHighQualityInterpolation);
    context->DrawImage(*output, target);
}

// The elements that keep an output picture, the one drawn longest ago
// first, and the bytes they keep together.
struct KeptOutputPictures
{
    // The front is the element drawn longest ago; it is dropped first when the budget would be
    // exceeded.
    std::list<CSImageElement*> elements;
    std::int64_t bytes = 0;
};

KeptOutputPictures& keptOutputPictures()
{
    static KeptOutputPictures kept;
    return kept;
}

// Screen copies follow the same scheme as output pictures, with their own byte budget.
struct KeptScreenCopies
{
    std::list<CSImageElement*> elements;
    std::int64_t bytes = 0;
};

KeptScreenCopies& keptScreenCopies()
{
    static KeptScreenCopies kept;
    return kept;
}

std::int64_t bytesOf(const PAImage* picture)
{
    // A null picture counts as zero bytes.
    return picture ? std::int64_t(picture->image().sizeInBytes()) : 0;
}

} // namespace

CSImageElement::CSImageElement() = default;

CSImageElement::CSImageElement(const Rect& frame) : CSElement(frame) {}

// Copies the picture references and settings but no cache, so the copy builds its own caches when
// drawn. Membership in the kept lists stays with the original.
CSImageElement::CSImageElement(const CSImageElement& other)
    : CSElement(other),
      m_source(other.m_source),
      m_imageName(other.m_imageName),
      m_pictureRect(other.m_pictureRect),
      m_workingRect(other.m_workingRect),
      m_maintainAspectRatio(other.m_maintainAspectRatio),
      m_aspectRatio(other.m_aspectRatio),
      m_flipVertical(other.m_flipVertical),
      m_flipHorizontal(other.m_flipHorizontal),
      m_display(other.m_display)
{
}

CSImageElement::~CSImageElement()
{
    // Leaving both kept lists here means no list holds a pointer to a destroyed element.
    dropOutputPicture();
    dropScreenCopy();
}

CSElement* CSImageElement::clone() const
{
    return new CSImageElement(*this);
}

const QString& CSImageElement::stylePrefix() const
{
    return StyleKeys::prefix(StyleKind::Image);
}

QStringList CSImageElement::styleNamesForKind(const CSStylesheet* stylesheet) const
{
    if (!stylesheet)
        return {};
    QStringList names = stylesheet->styleNames(stylePrefix());
    // Style names are sorted alphabetically without regard to case.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

void CSImageElement::setFastDrawing(bool fast)
{
    g_fastDrawing = fast;
}

bool CSImageElement::isFastDrawing()
{
    return g_fastDrawing;
}

// --- Notifications -------------------------------------------------------------

void CSImageElement::setUndoManager(CUndoManager* manager)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The observer is removed first, so switching managers never leaves it registered twice.
    center.removeObserver(&m_filterObserver, NotificationNames::StylesheetFilterChangedNotification);
    CSElement::setUndoManager(manager);
    // Filter changes are posted by a document's undo manager: listen to this
    // document's only.
    if (manager)
        center.addObserver(&m_filterObserver, &FilterObserver::heard,
                           NotificationNames::StylesheetFilterChangedNotification, manager);
}

// The information is the name of the style whose filter settings changed.
void CSImageElement::onFilterChanged(const Notification& notification)
{
    // The information is a pointer to a QString; a notification without one is ignored.
    const auto* style = static_cast<const QString*>(notification.information);
    if (!style)
        return;
    const QString& own = styleName();
    // An element without a style name is in the default style, so it matches the localized Default
    // name. An element with a name matches only that name.
    if (own.isEmpty() ? *style == localizedString(u"Default"_key) : *style == own)
        markForRefilter();
}

void CSImageElement::markForRefilter()
{
    // postChanged makes the element draw again, which rebuilds the filtered picture.
    m_needsRefilter = true;
    postChanged();
}

void CSImageElement::postStyleChanged()
{
    m_needsRefilter = true;
    CSElement::postStyleChanged();
}

void CSImageElement::setStyleName(const QString& name)
{
    CSElement::setStyleName(name);
    m_needsRefilter = true;
}

void CSImageElement::stylesheetChanged(const CSStylesheet* stylesheet)
{
    m_needsRefilter = true;
    CSElement::stylesheetChanged(stylesheet);
}

namespace {

// Stands in for a picture that cannot be shown: one that does not decode, or
// one the comic names but does not hold.
PAImage* pictureNotShownSign()
{
    return PAImage::resourcePicture(u"exclamation_mark_unsupported_format.png"_pic);
}

} // namespace

// --- The picture ----------------------------------------------------------------

void CSImageElement::resolveDisplayPicture()
{
    // With no source, both the shown picture and the picture rectangle are cleared.
    if (!m_source) {
        m_display = RefPtr<PAImage>();
        m_pictureRect = Rect();
        return;
    }
    // A picture that fails to reload is shown as the sign. The picture rectangle then takes the
    // size of whatever is shown, so a failed picture gets the sign's size.
    const bool decoded = PAImage::ok(m_source->reload()) && m_source->isLoaded();
    m_display = decoded ? m_source.get() : pictureNotShownSign();
    m_pictureRect = Rect(0.0f, 0.0f, float(m_display->width()), float(m_display->height()));
}

void CSImageElement::unloadDisplayPicture()
{
    // The placeholder is pinned and stays; a picture made in memory has
    // nothing to decode again and stays too.
    if (m_display)
        m_display->unload();
}

void CSImageElement::showPicture(PAImage* picture)
{
    m_source = picture;
    m_display = picture;
    // The picture rectangle changes only for a picture that is already loaded; otherwise
    // resolveDisplayPicture sets it later.
    if (picture && picture->isLoaded())
        m_pictureRect = Rect(0.0f, 0.0f, float(picture->width()), float(picture->height()));
    // Until the new picture's caches exist, nothing of the old one is shown.
    m_working = RefPtr<PAImage>();
    m_filtered = RefPtr<PAImage>();
    m_needsResample = true;
    m_needsRefilter = true;
}

void CSImageElement::relinkPicture(PAImage* picture)
{
    // Null is ignored. Unlike setPicture, this changes neither the frame nor the aspect ratio.
    if (!picture)
        return;
    m_imageName = picture->cacheName();
    showPicture(picture);
}

void CSImageElement::setPicture(PAImage* picture)
{
    showPicture(picture);
    resolveDisplayPicture();
    if (picture)
        m_imageName = picture->cacheName();
    const Size size = m_pictureRect.size;
    if (size.width > 0.0f && size.height > 0.0f) {
        // The frame grows on its shorter side to match the picture's ratio, centred on the old
        // frame. E.g. a 200 x 100 frame with a square picture becomes 200 x 200, with y moved up
        // by 50.
        const float ratio = sanitizedRatio(size.width / size.height);
        m_aspectRatio = ratio;
        Rect f = frame();
        if (ratio * f.height() < f.width()) {
            const float height = f.width() / ratio;
            f = Rect(f.x(), f.y() + (f.height() - height) * 0.5f, f.width(), height);
        } else {
            const float width = f.height() * ratio;
            f = Rect(f.x() + (f.width() - width) * 0.5f, f.y(), width, f.height());
        }
        storeFrame(f);
    }
    unloadDisplayPicture();
    postChanged();
}

void CSImageElement::attachPictures(const NSDictionary* pictures)
{
    // The picture is looked up by its name. A missing name, or a value that is not a picture,
    // leaves the element as it is.
    if (!pictures || m_imageName.isEmpty())
        return;
    const NSObject* value = pictures->valueForKey(m_imageName);
    auto* picture = value ? dynamic_cast<PAImage*>(value->objectValue()) : nullptr;
    if (picture)
        showPicture(picture);
}

// --- Aspect ratio and flips -----------------------------------------------------

void CSImageElement::setMaintainAspectRatio(bool maintain)
{
    if (maintain == m_maintainAspectRatio)
        return;
    // The undo holds the old value and is registered before the change.
    registerUndo(new CSUndoSetMaintainAspectRatio(this, m_maintainAspectRatio));
    m_maintainAspectRatio = maintain;
    postChanged();
}

float CSImageElement::aspectRatio() const
{
    // Zero means no ratio is known, so one is taken from the frame and kept. E.g. a 300 x 150
    // frame gives 2; a zero height or an unusable ratio gives 1.
    if (m_aspectRatio == 0.0f) {
        const Rect f = frame();
        m_aspectRatio = f.height() != 0.0f ? sanitizedRatio(f.width() / f.height()) : 1.0f;
        if (m_aspectRatio == 0.0f)
            m_aspectRatio = 1.0f;
    }
    return m_aspectRatio;
}

void CSImageElement::setAspectRatio(float ratio)
{
    // An invalid ratio is stored as 0, so the next aspectRatio call takes the ratio from the frame
    // again.
    const float stored = sanitizedRatio(ratio);
    if (stored == m_aspectRatio)
        return;
    registerUndo(new CSUndoSetAspectRatio(this, m_aspectRatio));
    m_aspectRatio = stored;
    postChanged();
}

void CSImageElement::setFlipVertical(bool flip)
{
    if (flip == m_flipVertical)
        return;
    registerUndo(new CSUndoSetFlipVertical(this, m_flipVertical));
    m_flipVertical = flip;
    postChanged();
}

void CSImageElement::setFlipHorizontal(bool flip)
{
    if (flip == m_flipHorizontal)
        return;
    registerUndo(new CSUndoSetFlipHorizontal(this, m_flipHorizontal));
    m_flipHorizontal = flip;
    postChanged();
}

// --- Frame ----------------------------------------------------------------------

void CSImageElement::markCachesForFrame(const Rect& frame)
{
    const QSize size = workingPixelSize(frame);
    // Only a change in the working pixel size forces a new resample; a move, or a resize within
    // the same whole pixels, keeps the caches.
    if (float(size.width()) != m_workingRect.width() || float(size.height()) != m_workingRect.height()) {
        m_needsResample = true;
        m_needsRefilter = true;
    }
}

void CSImageElement::storeFrameRecorded(const Rect& frame)
{
    // The frame is sanitized before it is compared with the caches and stored.
    const Rect stored = sanitized(frame);
    markCachesForFrame(stored);
    CSElement::setFrame(stored);
}

Rect CSImageElement::userFrame(const Rect& requested) const
{
    const Rect r = sanitized(requested);
    // Each side is at least kMinSide, whether or not the ratio is kept.
    Size size{std::max(r.width(), kMinSide), std::max(r.height(), kMinSide)};
    const Rect current = frame();
    bool corrected = false;
    if (m_maintainAspectRatio && m_aspectRatio != 0.0f
        && (size.width != current.width() || size.height != current.height())) {
        const Size asked = size;
        // A request that is not wider than tall, or that changes the height, lets the width follow
        // the height; otherwise the height follows the width. With ratio 2 and a 100 x 50 frame,
        // 120 x 50 becomes 120 x 60, and 80 x 80 becomes 160 x 80.
        if (asked.width / asked.height <= 1.0f || asked.height != current.height())
            size.width = m_aspectRatio * asked.height;
        else
            size.height = asked.width / m_aspectRatio;
        size = grownToMinimum(size, kMinSide);
        corrected = !(size == asked);
    }
    // Centred on the request; a size the ratio corrected lands one unit left
    // and one down, where the editor's resize puts it.
    const float nudge = corrected ? 1.0f : 0.0f;
    // E.g. a request of 120 x 50 at (0, 0), corrected to 120 x 60, lands at x = -1 and y = -5 + 1
    // = -4.
    return Rect(r.x() + (r.width() - size.width) * 0.5f - nudge, r.y() + (r.height() - size.height) * 0.5f + nudge,
                size.width, size.height);
}

void CSImageElement::setFrame(const Rect& frame)
{
    // A locked element ignores frame changes.
    if (isLocked())
        return;
    storeFrameRecorded(userFrame(frame));
}

void CSImageElement::restoreFrame(const Rect& frame)
{
    if (isLocked())
        return;
    // The given frame is stored without userFrame, so no ratio correction and no minimum side
    // apply, only sanitizing.
    storeFrameRecorded(frame);
}

Rect CSImageElement::aspectResizedFrame(Size delta, int handle) const
{
    const Rect f = resizedFrame(frame(), delta, handle);
    // Also catches NaN: a side that is not at least the minimum becomes it.
    Size size{f.width() >= kMinSide ? f.width() : kMinSide, f.height() >= kMinSide ? f.height() : kMinSide};
    const float ratio = aspectRatio();
    // The width follows the height for handles 1 and 6, and for a corner drag that moves at least
    // as far vertically as horizontally. E.g. with ratio 2, a corner drag of (3, 10) gives width =
    // 2 x height.
    const bool widthFollows = handle == 1 || handle == 6
        || (isCornerHandle(handle) && std::fabs(delta.height) >= std::fabs(delta.width));
    if (widthFollows)
        size.width = ratio * size.height;
    else
        size.height = size.width / ratio;
    size = grownToMinimum(size, kMinSide);
    return Rect(f.origin, size);
}

void CSImageElement::resizeByHandle(Size delta, int handle)
{
    if (!m_maintainAspectRatio) {
        CSElement::resizeByHandle(delta, handle);
        return;
    }
    // Without ratio keeping, the base resize applies unchanged. With it, a handle outside 0 to 7
    // or a locked element does nothing.
    if (handle < 0 || handle > 7 || isLocked())
        return;
    // Handle 7 - handle is held in place on the page while the frame resizes.
    const int anchor = 7 - handle;
    const Point before = handlePosition(anchor);
    const Rect old = frame();
    Rect resized = aspectResizedFrame(sanitized(delta), handle);
    // Where the anchor would go with the new size (on the page, turned with
    // the element), found with the base's handle geometry.
    storeFrame(resized);
    const Point after = handlePosition(anchor);
    storeFrame(old);
    // The origin moves back by the anchor's drift; e.g. an anchor moving from (10, 10) to (14, 8)
    // shifts the origin by (-4, +2).
    resized.origin.x += before.x - after.x;
    resized.origin.y += before.y - after.y;
    storeFrameRecorded(resized);
    postChanged();
}

std::unique_ptr<NSBezierPath> CSImageElement::shapePath(const CSStylesheet*) const
{
    auto path = std::make_unique<NSBezierPath>(NSBezierPath::pathWithRect(frame()));
    // The outline is the frame rectangle, turned by the element's angle when there is one.
    if (angle() != 0.0f)
        path->transformBy(rotationTransform(angle()));
    return path;
}

// --- Filtering --------------------------------------------------------------------

CSImageElement::FilterSettings CSImageElement::filterSettings(const CSStylesheet* stylesheet) const
{
    const ImageKeys& k = keys();
    const CSAttributeReader attributes(*this, stylesheet);
    FilterSettings settings;
    settings.filter = attributes.value(k.filter).stringValue();
    settings.invert = attributes.boolValue(k.invert);
    settings.colorize = attributes.boolValue(k.colorize);
    settings.colorizeColor = attributes.colorValue(k.colorizeColor);
    return settings;
}

// "None" is the name stored files use; the localised "FilterNone" is the
// stylesheet's default, so a comic saved under another language carries that
// language's word: every shipped language's counts as no filter.
bool CSImageElement::isNoFilter(const QString& filter)
{
    // The name counts as no filter when it is empty, is "None", or is the word for FilterNone in
    // the current language or in any other language.
    if (filter.isEmpty() || filter == QLatin1String("None") || filter == localizedString(u"FilterNone"_key))
        return true;
    return localizedStringInEveryLanguage(u"FilterNone"_key).contains(filter);
}

bool CSImageElement::needsFiltering(const CSStylesheet* stylesheet) const
{
    const FilterSettings settings = filterSettings(stylesheet);
    // Inverting or colorizing alone is enough to need filtering, even when the filter name is
    // none.
    return settings.invert || settings.colorize || !isNoFilter(settings.filter);
}

RefPtr<PAImage> CSImageElement::filteredPictureOf(const PAImage& picture, const CSStylesheet* stylesheet) const
{
    const FilterSettings settings = filterSettings(stylesheet);
    // With nothing to do, the result is a copy and not the picture itself, so the cache never
    // shares the working picture.
    if (!settings.invert && !settings.colorize && isNoFilter(settings.filter))
        return picture.copy(-1);
    return applyPreset(settings.filter, picture, settings.invert, settings.colorize, settings.colorizeColor);
}

QSize CSImageElement::outputPictureSize(const CSStylesheet* stylesheet) const
{
    // Without a resolution of its own the output is the screen's.
    const std::int32_t dpi =
        std::min(stylesheet ? stylesheet->effectiveOutputDPI() : CSStylesheet::kScreenDPI, kMaxOutputDPI);
    const Rect covered = integralRect(frame());
    const double scale = double(dpi) / 72.0;
    const QSize target = boundedPixelSize(covered.width() * scale, covered.height() * scale);
    // A picture smaller than that target on either side keeps its own size, so it is never
    // enlarged for output; e.g. a 400 x 400 picture stays 400 x 400.
    if (m_pictureRect.width() >= float(target.width()) && m_pictureRect.height() >= float(target.height()))
        return target;
    return boundedPixelSize(m_pictureRect.width(), m_pictureRect.height());
}

// --- Caches -------------------------------------------------------------------------

void CSImageElement::rebuildWorkingPicture()
{
    resolveDisplayPicture();
    m_working = RefPtr<PAImage>();
    // The shown picture is decoded, stretched to the frame's pixel size, and then unloaded again.
    // If nothing can be shown, the working picture stays null.
    if (m_display && m_display->isLoaded())
        m_working = stretchedPicture(*m_display, workingPixelSize(frame()));
    m_workingRect = m_working ? Rect(0.0f, 0.0f, float(m_working->width()), float(m_working->height())) : Rect();
    unloadDisplayPicture();
    m_needsResample = false;
    // A new working picture is filtered afresh.
    m_needsRefilter = true;
}

void CSImageElement::rebuildFilteredPicture(const CSStylesheet* stylesheet)
{
    // The settings used are remembered, so later draws can tell when the style's filter changed.
    // m_filterRuns counts the rebuilds, and a screen copy compares its run number with it.
    m_filteredWith = filterSettings(stylesheet);
    m_filtered = m_working ? filteredPictureOf(*m_working, stylesheet) : RefPtr<PAImage>();
    m_needsRefilter = false;
    ++m_filterRuns;
}

void CSImageElement::updateCaches(const CSStylesheet* stylesheet)
{
    // Nothing is done before drawing has made the first working picture.
    if (!m_working)
        return;
    if (m_needsResample) {
        rebuildWorkingPicture();
        postChanged();
    }
    // The settings are compared as well, so a style change that arrived without a notification
    // still refilters.
    if (m_needsRefilter || !(filterSettings(stylesheet) == m_filteredWith)) {
        rebuildFilteredPicture(stylesheet);
        postChanged();
    }
}

// --- Drawing ------------------------------------------------------------------------

void CSImageElement::drawCachedPicture(const CSStylesheet* stylesheet, const Rect& target)
{
    // While drawing fast, whatever is cached is drawn as it is (scaled to the
    // frame); only what is missing altogether is made.
    const bool fast = isFastDrawing();
    // In fast drawing, a stale working picture is kept and only a missing one is made; the
    // filtered picture follows the same rule below.
    if (!m_working || (m_needsResample && !fast))
        rebuildWorkingPicture();
    if (!m_working)
        return;
    if (!fast && !(filterSettings(stylesheet) == m_filteredWith))
        m_needsRefilter = true;
    if (!m_filtered || (m_needsRefilter && !fast))
        rebuildFilteredPicture(stylesheet);
    if (!m_filtered)
        return;
    // A screen copy is tried first. When none can be used, the filtered picture is drawn directly
    // through the current transform.
    if (drawScreenCopy())
        return;
    CGraphicsInterface* context = CurrentContext();
    if (!IsPrinting())
        context->SetInterpolationMode(fast ? kNearestNeighborInterpolation : kHighQualityInterpolation);
    context->DrawImage(*m_filtered, target);
}

std::int64_t CSImageElement::screenCopyBytes() { return keptScreenCopies().bytes; }

void CSImageElement::dropScreenCopy()
{
    if (!m_screen)
        return;
    KeptScreenCopies& kept = keptScreenCopies();
    kept.elements.remove(this);
    kept.bytes -= bytesOf(m_screen.get());
    m_screen = RefPtr<PAImage>();
}

bool CSImageElement::drawScreenCopy()
{
    CGraphicsInterface* context = CurrentContext();
    // Only screen contexts are used, never when printing, and only once a filtered picture exists.
    if (!context || !context->isForScreen() || IsPrinting() || !m_filtered)
        return false;
    // Only a picture the transform neither turns nor shears.
    const AffineTransform m = context->GetTransform();
    // The transform may only scale and translate: b and c are zero, and a and d are not.
    if (m.b != 0.0f || m.c != 0.0f || m.a == 0.0f || m.d == 0.0f)
        return false;
    const Rect target = integralRect(frame());
    const double x1 = double(m.a) * target.minX() + m.tx, x2 = double(m.a) * target.maxX() + m.tx;
    const double y1 = double(m.d) * target.minY() + m.ty, y2 = double(m.d) * target.maxY() + m.ty;
    // The frame is mapped to device space and rounded to whole device pixels.
    const double left = std::round(std::min(x1, x2)), right = std::round(std::max(x1, x2));
    const double top = std::round(std::min(y1, y2)), bottom = std::round(std::max(y1, y2));
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return false;
    const double width = right - left, height = bottom - top;
    // The copy is refused when width x height x 4 exceeds kScreenCopyLimit; e.g. 1000 x 800 counts
    // as 3200000.
    if (!(width >= 1.0) || !(height >= 1.0) || width * height * 4.0 > double(kScreenCopyLimit))
        return false;
    const QSize size{int(width), int(height)};
    const bool flipX = m.a < 0.0f, flipY = m.d < 0.0f;
    // A copy is current only when its size, both flips and its filter run all match.
    const bool current = m_screen && m_screenSize == size && m_screenFlipX == flipX && m_screenFlipY == flipY
                         && m_screenFilterRun == m_filterRuns;
    KeptScreenCopies& kept = keptScreenCopies();
    if (!current && isFastDrawing()) {
        // A live gesture: the stale copy, stretched; none is made.
        if (!m_screen || m_screenFlipX != flipX || m_screenFlipY != flipY)
            return false;
    } else if (!current) {
        dropScreenCopy();
        GraphicsParams params;
        params.width = float(width);
        params.height = float(height);
        params.clearValue = 0;
        std::unique_ptr<CAGGraphics> copy = CAGGraphics::create(params);
        if (!copy)
            return false;
        {
            ScopedCurrentContext drawing(copy.get());
            copy->SetInterpolationMode(kHighQualityInterpolation);
            // The context's scale is kept, and the translation is shifted so the device rectangle
            // starts at 0, 0; e.g. with tx 100.4 and left 103 the offset is -2.6.
            copy->MultiplyTransform(AffineTransform(m.a, 0.0f, 0.0f, m.d, float(m.tx - left), float(m.ty - top)));
            copy->DrawImage(*m_filtered, target);
        }
        m_screen = RefPtr<PAImage>(new PAImage(copy->copyImage()));
        const std::int64_t bytes = bytesOf(m_screen.get());
        // Copies drawn longest ago are dropped until the new one fits. Each drop removes its
        // element from the list, so the loop always moves on, and a copy larger than the whole
        // budget is still kept.
        while (!kept.elements.empty() && kept.bytes + bytes > kScreenCopyBudget)
            kept.elements.front()->dropScreenCopy();
        kept.elements.push_back(this);
        kept.bytes += bytes;
        m_screenSize = size;
        m_screenFlipX = flipX;
        m_screenFlipY = flipY;
        m_screenFilterRun = m_filterRuns;
        ++m_screenRuns;
    } else {
        const auto self = std::find(kept.elements.begin(), kept.elements.end(), this);
        // A current copy moves to the back, as the one drawn most recently.
        kept.elements.splice(kept.elements.end(), kept.elements, self);
    }
    // Under the identity at whole pixels the copy is exact; through the
    // zoomed transform its rounded size would be resampled again.
    context->Save();
    context->ResetTransform();
    context->SetInterpolationMode(isFastDrawing() ? kNearestNeighborInterpolation : kHighQualityInterpolation);
    context->DrawImage(*m_screen, Rect(float(left), float(top), float(width), float(height)));
    context->Restore();
    return true;
}

// Output at another resolution filters the picture at the output's pixel
// size: reduced first when larger, so the filter never works on more pixels
// than are printed.
void CSImageElement::drawOutputPicture(const CSStylesheet* stylesheet, const Rect& target)
{
    // The same size and filter style of the same picture draw the kept
    // output picture without decoding anything.
    const QSize size = outputPictureSize(stylesheet);
    // The kept output picture is reused only for the same source, pixel size and filter settings.
    const FilterSettings settings = filterSettings(stylesheet);
    if (!m_output || m_outputSource.get() != m_source.get() || m_outputSize != size
        || !(m_outputSettings == settings)) {
        dropOutputPicture();
        resolveDisplayPicture();
        if (!m_display || !m_display->isLoaded())
            return;
        // The picture rectangle may only now be known.
        const QSize resolvedSize = outputPictureSize(stylesheet);
        RefPtr<PAImage> input = m_display;
        // The picture is stretched only when its pixel size differs from the target.
        if (resolvedSize != m_display->image().size())
            input = stretchedPicture(*m_display, resolvedSize);
        RefPtr<PAImage> output = input ? filteredPictureOf(*input, stylesheet) : RefPtr<PAImage>();
        // When the sign is shown in place of the source, the output is drawn but never kept.
        const bool placeholder = m_display.get() != m_source.get();
        unloadDisplayPicture();
        if (!output)
            return;
        ++m_outputRuns;
        // The output is drawn once and not kept when it shows the sign, when its size no longer
        // matches the key, or when it alone exceeds the budget.
        if (placeholder || resolvedSize != size || bytesOf(output.get()) > kOutputPictureBudget) {
            drawOutput(output, target);
            return;
        }
        keepOutputPicture(output, size, settings);
    } else {
        KeptOutputPictures& kept = keptOutputPictures();
        const auto self = std::find(kept.elements.begin(), kept.elements.end(), this);
        // A kept picture that is reused moves to the back of the list.
        kept.elements.splice(kept.elements.end(), kept.elements, self);
    }
    drawOutput(m_output, target);
}

void CSImageElement::keepOutputPicture(RefPtr<PAImage> output, const QSize& size, const FilterSettings& settings)
{
    KeptOutputPictures& kept = keptOutputPictures();
    const std::int64_t bytes = bytesOf(output.get());
    // Pictures drawn longest ago are dropped until the new one fits. Each drop removes its own
    // entry, so the loop ends.
    while (!kept.elements.empty() && kept.bytes + bytes > kOutputPictureBudget)
        kept.elements.front()->dropOutputPicture();
    m_output = output;
    // The source is remembered as part of the key checked in drawOutputPicture.
    m_outputSource = m_source;
    m_outputSize = size;
    m_outputSettings = settings;
    kept.elements.push_back(this);
    kept.bytes += bytes;
}

void CSImageElement::dropOutputPicture()
{
    if (!m_output)
        return;
    KeptOutputPictures& kept = keptOutputPictures();
    kept.elements.remove(this);
    kept.bytes -= bytesOf(m_output.get());
    m_output = RefPtr<PAImage>();
    m_outputSource = RefPtr<PAImage>();
}

void CSImageElement::draw(const CSStylesheet* stylesheet, bool highResolution, float scale)
{
    CGraphicsInterface* context = CurrentContext();
    if (!context)
        return;
    const ImageKeys& k = keys();
    const CSAttributeReader attributes(*this, stylesheet);

    context->Save();
    // The picture is clipped only when its clip source is a panel and clipping to the frame is on.
    if (CSElement* source = clipSource(); source && source->isPanel() && clipsToFrame()) {
        if (std::unique_ptr<NSBezierPath> shape = source->clipPath(stylesheet))
            context->SetClip(&shape->path());
    }
    // Rotation comes first, then the flips, each one a scale of -1 on its axis.
    context->MultiplyTransform(rotationTransform(angle()));
    if (m_flipHorizontal || m_flipVertical)
        context->MultiplyTransform(scaleTransform(m_flipHorizontal ? -1.0f : 1.0f, m_flipVertical ? -1.0f : 1.0f));

    // The shadow stays on for the picture and its frame.
    if (attributes.boolValue(k.drawShadow)) {
        CShadow& dropShadow = shadow();
        dropShadow.setColor(attributes.colorValue(k.shadowColor));
        dropShadow.setBlurRadius(attributes.floatValue(k.shadowBlurRadius));
        // The offsets are scaled by 20 and by the drawing scale; e.g. an offset of 0.5 at scale 1
        // moves the shadow 10 units.
        dropShadow.setOffset(Size{attributes.floatValue(k.shadowXOffset) * 20.0f * scale,
                                  attributes.floatValue(k.shadowYOffset) * 20.0f * scale});
        dropShadow.applyShadow();
    }

    if (m_source) {
        const Rect target = integralRect(frame());
        // The output path is used for high-resolution drawing unless the picture needs filtering
        // and the screen-resolution preference is on. Then the cached, screen-sized filtered
        // picture is drawn instead.
        const bool filterForOutput =
            highResolution && (!needsFiltering(stylesheet) || !prefBool(k.screenResolutionPreference));
        if (filterForOutput)
            drawOutputPicture(stylesheet, target);
        else
            drawCachedPicture(stylesheet, target);
    } else if (!m_imageName.isEmpty()) {
        // A picture the comic names but does not hold (a document missing
        // one of its pictures) shows the sign of one that does not decode,
        // so that the gap is seen rather than taken for an empty frame.
        if (PAImage* sign = pictureNotShownSign()) {
            if (!IsPrinting())
                context->SetInterpolationMode(kHighQualityInterpolation);
            context->DrawImage(*sign, integralRect(frame()));
        }
    }

    if (attributes.boolValue(k.drawFrame)) {
        const Rect f = frame();
        // The outline lies one unit outside the frame on each side.
        NSBezierPath outline = NSBezierPath::pathWithRect(Rect(f.x() - 1.0f, f.y() - 1.0f, f.width() + 2.0f, f.height() + 2.0f));
        outline.setColor(attributes.colorValue(k.frameColor));
        outline.setLineWidth(attributes.floatValue(k.frameWidth));
        outline.stroke();
    }
    // Restoring undoes the clip, the transforms and the shadow in one step.
    context->Restore();
}

// --- Archive and XML --------------------------------------------------------------

void CSImageElement::writeToArchive(ArchiveWriter& archive) const
{
    // The image fields follow the base fields; readFromArchive reads them back in the same order.
    CSElement::writeToArchive(archive);
    archive.writeString(m_imageName);
    archive.writeString(exactStringFromRect(m_pictureRect));
    archive.writeInt32(m_maintainAspectRatio ? 1 : 0);
    archive.writeFloat(m_aspectRatio);
    archive.writeInt32(m_flipVertical ? 1 : 0);
    archive.writeInt32(m_flipHorizontal ? 1 : 0);
}

void CSImageElement::readFromArchive(ArchiveReader& archive)
{
    CSElement::readFromArchive(archive);
    m_imageName = archive.readString();
    m_pictureRect = sanitized(rectFromString(archive.readString()));
    m_maintainAspectRatio = archive.readInt32() != 0;
    // An invalid ratio is read back as 0, meaning no ratio known.
    m_aspectRatio = sanitizedRatio(archive.readFloat());
    m_flipVertical = archive.readInt32() != 0;
    m_flipHorizontal = archive.readInt32() != 0;
}

TiXmlElement* CSImageElement::toXml(TiXmlNode* parent) const
{
    TiXmlElement* element = writeCommonXml(parent);
    TiXmlElement* attributes = writeSharedAttributes(element);
    appendSetting(attributes, "flipVertical", NSObject(std::int32_t(m_flipVertical ? 1 : 0)));
    appendSetting(attributes, "flipHorizontal", NSObject(std::int32_t(m_flipHorizontal ? 1 : 0)));
    appendSetting(attributes, "maintainAspectRatio", NSObject(std::int32_t(m_maintainAspectRatio ? 1 : 0)));
    appendSetting(attributes, "aspectRatio", NSObject(m_aspectRatio));
    appendSetting(attributes, "imageName", NSObject(m_imageName));
    return element;
}

CSElement* CSImageElement::fromXml(const TiXmlElement* node, int)
{
    // The frame comes straight from the node's attributes, before any setting is read.
    auto* image = new CSImageElement(frameFromXml(node));
    image->readCommonXml(node);
    const TiXmlElement* attributes = node->FirstChildElement("attributes");
    // The shared reader takes master, clipSource, lock and clip; the loop below reads only the
    // image's own names.
    image->readSharedAttributes(attributes);
    for (const TiXmlElement* setting = firstSetting(attributes); setting;
         setting = setting->NextSiblingElement("setting")) {
        const char* name = setting->Attribute("name");
        if (!name)
            continue;
        const NSObject value = NSObject::fromSettingNode(setting->FirstChild());
        if (std::strcmp(name, "flipVertical") == 0)
            image->setFlipVertical(value.intValue() != 0);
        else if (std::strcmp(name, "flipHorizontal") == 0)
            image->setFlipHorizontal(value.intValue() != 0);
        else if (std::strcmp(name, "maintainAspectRatio") == 0)
            image->setMaintainAspectRatio(value.intValue() != 0);
        else if (std::strcmp(name, "aspectRatio") == 0)
            image->setAspectRatio(value.floatValue());
        else if (std::strcmp(name, "imageName") == 0)
            image->m_imageName = value.stringValue();
    }
    return image;
}
