// A short session as a user would have it: a picture dropped into a panel, a
// snapped panel moved, a caption's text changed, the comic saved; the
// command-line tool then reads back what the file holds.

#include "EditorTestHost.h"

#include "CAttributedString.h"
#include "CSCaptionElement.h"
#include "CSCell.h"
#include "CSImageElement.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every element object of the info output with its parent's oid ("" for the page).
void collect(const QJsonArray& elements, const QString& parent, std::vector<std::pair<QJsonObject, QString>>& all)
{
    for (const QJsonValue& value : elements) {
        const QJsonObject element = value.toObject();
        all.emplace_back(element, parent);
        collect(element.value(QStringLiteral("children")).toArray(), element.value(QStringLiteral("oid")).toString(), all);
    }
}

} // namespace

TEST(ScriptedEdit, DropMoveRetypeSaveAndReadBack)
{
    EditorTestHost host;
    host.setSnapping(true, 10, 3);
    CSCell* panel = host.addPanel(Rect(40.5f, 40.5f, 300, 200));
    CSCell* other = host.addPanel(Rect(360.5f, 40.5f, 200, 200));
    CSImageElement* picture = host.addPicture(Rect(100, 400, 120, 90));
    auto* caption = host.add(new CSCaptionElement(Rect(380, 60, 150, 40)));
    caption->setText(CAttributedString(QStringLiteral("Before")));
    caption->setClipSource(other);

    // Drop the picture into the first panel.
    host.select({picture});
    host.gesture(Point{160, 445}, {Point{150, 300}, Point{150, 150}});
    ASSERT_EQ(panel->children(), std::vector<CSElement*>{picture});
    // Back to the page; move the second panel, which carries the caption.
    host.setContainer(&host.pageRef());
    host.select({other});
    host.gesture(Point{500, 200}, {Point{512, 220}});
    EXPECT_EQ(other->frame().origin, (Point{370.5f, 60.5f}));
    EXPECT_EQ(caption->frame().origin, (Point{390, 80}));
    // The retyped caption (the in-place text editor writes it back this way).
    caption->setText(CAttributedString(QStringLiteral("After the storm")));

    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("scripted"));
    const QString file = folder + QStringLiteral("/ComicData.pac");
    ASSERT_TRUE(host.comic().saveToFile(file));

    QProcess cli;
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/panelora-cli"), {QStringLiteral("info"), file});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonObject info = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    std::vector<std::pair<QJsonObject, QString>> all;
    collect(info.value(QStringLiteral("pages")).toArray().at(0).toObject().value(QStringLiteral("elements")).toArray(), QString(), all);

    int pictures = 0;
    for (const auto& [element, parent] : all) {
        if (element.value(QStringLiteral("oid")).toString() == picture->identifier()) {
            ++pictures;
            EXPECT_EQ(parent, panel->identifier()) << "the picture is the panel's child";
            EXPECT_EQ(element.value(QStringLiteral("clipSource")).toString(), panel->identifier());
        }
        if (element.value(QStringLiteral("oid")).toString() == caption->identifier()) {
            EXPECT_EQ(element.value(QStringLiteral("text")).toString(), QStringLiteral("After the storm"));
            EXPECT_EQ(element.value(QStringLiteral("frame")).toArray().at(0).toDouble(), 390.0);
        }
    }
    EXPECT_EQ(pictures, 1);
}
