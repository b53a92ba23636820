// The editors in a real window: a sample page drawn as the page view will
// draw it, the editor's handles over it, and mouse events forwarded in page
// units. Each case writes a picture to build/screenshots/editors/ for looking
// at. Runs offscreen with the suite; under Xvfb as a real window:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/bin/ui_editors_harness

#include "EditorTestHost.h"

#include "editors/CDragSelector.h"
#include "editors/CMultiEditor.h"
#include "editors/CPanelEditor.h"

#include "CAGGraphics.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSImageElement.h"
#include "SampleComic.h"
#include "ScopedCurrentContext.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Moves a page point by an offset in page units; the tests use it to aim a click beside an
// element's centre or away from a panel's point.
Point offset(Point p, float dx, float dy) { return Point{p.x + dx, p.y + dy}; }

// A page view in miniature: the page at a zoom inside a grey surround.
class HarnessView : public QWidget
{
public:
    // The host's zoom is set to the view's zoom, so editors that ask the host for the zoom size
    // their handles and knob to match what is drawn. The window is the paper scaled by the zoom
    // plus kSurround on every side: a paper 600 units wide at 0.8 gives 480 + 60 = 540 pixels.
    HarnessView(EditorTestHost& host, float zoom) : m_host(host), m_zoom(zoom)
    {
        m_host.setZoom(zoom);
        const Rect paper = host.comic().paperRect();
        resize(int(paper.width() * zoom) + 2 * kSurround, int(paper.height() * zoom) + 2 * kSurround);
        setWindowTitle(QStringLiteral("Editors"));
    }

    // Page units to widget pixels: the origin plus the point times the zoom, rounded to the
    // nearest pixel. It is the inverse of toPage apart from that rounding.
    QPoint toView(Point p) const
    {
        const Point o = origin();
        return QPoint(int(std::lround(o.x + p.x * m_zoom)), int(std::lround(o.y + p.y * m_zoom)));
    }
    // Widget position to page units, undoing the origin and then the zoom; every mouse event goes
    // through this, so the host always receives page coordinates.
    Point toPage(QPointF v) const
    {
        const Point o = origin();
        return Point{float((v.x() - o.x) / m_zoom), float((v.y() - o.y) / m_zoom)};
    }

protected:
    // Each paint builds a fresh offscreen context the size of the widget and draws the grey
    // surround, the paper background, the page's contents and then the editor over them. The
    // editor's draw rectangle reaches 1000 page units past the paper, so handles that stick out
    // beyond the paper are drawn too.
    void paintEvent(QPaintEvent*) override
    {
        GraphicsParams params;
        params.width = float(width());
        params.height = float(height());
        auto context = CreateGraphicsContext(params);
        {
            ScopedCurrentContext current(context.get());
            context->FillRectangle(0xFF909090u, Rect(0, 0, float(width()), float(height())));
            const Point o = origin();
            // The translation comes before the scale so that the origin is in device pixels rather
            // than being multiplied by the zoom.
            context->TranslateTransform(o.x, o.y);
            context->ScaleTransform(m_zoom, m_zoom);
            const Rect paper = m_host.comic().paperRect();
            context->FillRectangle(m_host.comic().backgroundColor(), paper);
            m_host.pageRef().drawPage(m_host.comic());
            if (CElementEditor* editor = m_host.editor())
                editor->draw(Rect(paper.x() - 1000, paper.y() - 1000, paper.width() + 2000, paper.height() + 2000));
        }
        QPainter painter(this);
        context->DrawToPainter(painter);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = true;
        m_host.press(toPage(event->position()), event->modifiers());
        update();
    }
    // A move without a pressed button is not forwarded to the host, but it still schedules a
    // repaint.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_pressed)
            m_host.drag(toPage(event->position()), event->modifiers());
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_pressed = false;
        m_host.release(toPage(event->position()), event->modifiers());
        update();
    }

private:
    static constexpr int kSurround = 30;
    // Where page point (0, 0) lands in the widget, chosen so the paper's top-left corner sits at
    // (kSurround, kSurround) even when the paper rectangle does not start at zero. For paper x =
    // -20 at zoom 0.8 the origin x is 30 + 16 = 46, and toView(-20) gives 46 - 16 = 30.
    Point origin() const
    {
        const Rect paper = m_host.comic().paperRect();
        return Point{kSurround - paper.x() * m_zoom, kSurround - paper.y() * m_zoom};
    }

    // A reference to the host, so the host must outlive the view; TearDown resets the view first
    // for this reason.
    EditorTestHost& m_host;
    float m_zoom;
    bool m_pressed = false;
};

class EditorHarness : public ::testing::Test
{
protected:
    // The sample comic is built from pictures generated into a fresh temporary folder, and the
    // screenshots go in a folder beside the test binary's directory.
    void SetUp() override
    {
        const QString images = TestEnvironment::makeTempFolder(QStringLiteral("harness")) + QStringLiteral("/Images");
        ASSERT_TRUE(SampleComic::writeGeneratedPictures(images));
        m_comic = SampleComic::build(images);
        ASSERT_NE(m_comic, nullptr);
        m_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/editors");
        QDir().mkpath(m_folder);
    }

    // A host on the page and a shown window over it.
    void open(int pageIndex, float zoom = 0.8f)
    {
        m_host = std::make_unique<EditorTestHost>(m_comic, pageIndex);
        // The host destroys the comic it was given, so clearing the pointer here stops TearDown
        // from destroying it a second time.
        m_comic = nullptr;
        m_view = std::make_unique<HarnessView>(*m_host, zoom);
        m_view->show();
        // Waiting for the window to be exposed makes the later simulated mouse events and grabs
        // reach a mapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    QImage shoot(const char* name)
    {
        // repaint paints at once, so the grab that follows shows the current editor state; a
        // failed save is reported but does not stop the test.
        m_view->repaint();
        const QImage image = m_view->grab().toImage();
        EXPECT_TRUE(image.save(m_folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
        return image;
    }

    // Pixels of the handles' green outline.
    static int greenPixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // A pixel counts when its green exceeds both red and blue by more than 40, which
                // the grey surround and the white paper never do.
                count += (qGreen(c) - qRed(c) > 40 && qGreen(c) - qBlue(c) > 40) ? 1 : 0;
            }
        return count;
    }

    void TearDown() override
    {
        // The view goes first because it refers to the host; the comic is destroyed here only when
        // open never handed it to a host.
        m_view.reset();
        m_host.reset();
        if (m_comic)
            CSComic::destroy(m_comic);
    }

    CSComic* m_comic = nullptr;
    QString m_folder;
    std::unique_ptr<EditorTestHost> m_host;
    std::unique_ptr<HarnessView> m_view;
};

CSElement* firstOfKind(const CSElement& parent, CSElementKind kind)
{
    // Only direct children are searched, in child order, and the first match wins; null when no
    // child has that kind.
    for (CSElement* child : parent.children())
        if (child->elementKind() == kind)
            return child;
    return nullptr;
}

} // namespace

TEST_F(EditorHarness, SelectedPicture)
{
    open(1);
    CSElement* panel = m_host->pageRef().panels().at(0);
    CSElement* picture = firstOfKind(*panel, CSElementKind::Image);
    ASSERT_NE(picture, nullptr);
    // Making the panel the container lets the picture, a child of the panel, be found and
    // selected; select then sets the same selection again and clears the undo history.
    m_host->selectInContainer(picture, panel);
    m_host->select({picture});
    const QImage image = shoot("selected-picture");
    EXPECT_GT(greenPixels(image), 100);
}

TEST_F(EditorHarness, RotatedCaptionWithItsKnob)
{
    open(1);
    auto* caption = firstOfKind(m_host->pageRef(), CSElementKind::Caption);
    ASSERT_NE(caption, nullptr);
    const Point centre = caption->center();
    // Select it with a click, then turn it by its knob.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, m_view->toView(offset(centre, -30, 0)));
    ASSERT_EQ(m_host->singleSelection(), caption);
    const float z = m_host->zoom();
    // The knob's handle is 20 screen pixels right of the centre at any zoom, hence 20 / z in page
    // units.
    const QPoint knob = m_view->toView(Point{centre.x + 20.0f / z, centre.y});
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, knob);
    QTest::mouseMove(m_view.get(), m_view->toView(Point{centre.x + 60, centre.y + 10}));
    QTest::mouseMove(m_view.get(), m_view->toView(Point{centre.x + 60, centre.y + 22}));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, m_view->toView(Point{centre.x + 60, centre.y + 22}));
    // Turning from straight right to (60, 22) relative to the centre is atan(22 / 60), about 20.1
    // degrees.
    EXPECT_NEAR(caption->angle(), 20.1f, 1.0f);
    shoot("rotated-caption");
}

TEST_F(EditorHarness, IrregularPanelInPointMode)
{
    open(2);
    CSCell* irregular = nullptr;
    // When several panels are irregular, the last one in the page's panel list is used.
    for (CSElement* panel : m_host->pageRef().panels())
        if (static_cast<CSCell*>(panel)->isIrregular())
            irregular = static_cast<CSCell*>(panel);
    ASSERT_NE(irregular, nullptr);
    // A click in the panel away from its pictures' handles.
    // Right of the robot, clear of balloons, caption and lettering.
    const Point at = offset(irregular->editablePoints()[2], -40, -180);
    // Checks that no other page element lies under the chosen point, so the click can only select
    // the panel itself.
    ASSERT_EQ(m_host->elementsAt(at), std::vector<CSElement*>{irregular});
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, m_view->toView(at));
    auto* editor = dynamic_cast<CPanelEditor*>(m_host->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->inPointMode());
    EXPECT_FALSE(editor->showsResizeHandles());
    shoot("irregular-panel-point-mode");
}

TEST_F(EditorHarness, RubberBandMidDragThenMultipleSelection)
{
    open(1);
    const Rect paper = m_host->comic().paperRect();
    // From the grey surround above the page, down across the top panels' contents.
    const QPoint from = m_view->toView(Point{paper.x() + 5, paper.y() - 20});
    const QPoint to = m_view->toView(Point{330, 200});
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, from);
    // This first small move is the one that creates the drag selector; the move to `to` then
    // stretches the band.
    QTest::mouseMove(m_view.get(), from + QPoint(2, 2));
    QTest::mouseMove(m_view.get(), to);
    auto* band = dynamic_cast<CDragSelector*>(m_host->editor());
    ASSERT_NE(band, nullptr);
    EXPECT_GE(band->bandPositions().size(), 2u);
    shoot("rubber-band");
    // Releasing ends the band with the covered elements selected, and more than one selected
    // element leads to the multiple-selection editor.
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_NE(dynamic_cast<CMultiEditor*>(m_host->editor()), nullptr);
    EXPECT_GE(m_host->selectedElements().size(), 2u);
    const QImage image = shoot("multiple-selection");
    EXPECT_GT(greenPixels(image), 100);
}
