/*
 * Builds a page-format editor from an initial PageFormatChange and the list of page types, and
 * turns the fields back into a PageFormatChange through change(). The named/custom radio pair
 * decides whether the type list or the width and height fields can be edited. Picking a type
 * copies its size, orientation and margins into the fields. The background colour lives in
 * m_background and is mirrored as a swatch on its button. accept() validates change() and keeps
 * the dialog open with the reason while a problem is reported.
 */
#include "CPageFormatDialog.h"

#include "CPreferencesDialog.h"
#include "NSDictionary.h"
#include "PageTypes.h"
#include "Preferences.h"
#include "ProblemLabel.h"
#include "Resources.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Makes a spin box in points from 0 to the given maximum with one decimal; QDoubleSpinBox clamps
// any value outside that range.
QDoubleSpinBox* pointsField(QWidget* parent, double maximum, double value)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setRange(0.0, maximum);
    field->setDecimals(1);
    field->setValue(value);
    return field;
}

} // namespace

CPageFormatDialog::CPageFormatDialog(const PageFormatChange& initial, const PageTypes& pageTypes, QWidget* parent)
    : QDialog(parent)
    , m_types(pageTypes)
{
    setWindowTitle(localizedString(u"CPageFormatDialog"_key));

    m_named = new QRadioButton(localizedString(u"CPageFormatDialog.named"_key), this);
    m_custom = new QRadioButton(localizedString(u"CPageFormatDialog.custom"_key), this);
    auto* sizeGroup = new QButtonGroup(this);
    sizeGroup->addButton(m_named);
    sizeGroup->addButton(m_custom);

    m_pageType = new QComboBox(this);
    m_pageType->addItems(pageTypes.names());
    int current = -1;
    // The initial type is matched by pointer identity, not by name, so a null type or one not in
    // pageTypes counts as a custom size.
    for (qsizetype i = 0; initial.pageType && i < pageTypes.types().size(); ++i) {
        if (pageTypes.types().at(i).get() == initial.pageType.get()) {
            current = int(i);
            break;
        }
    }
    // A custom size offers the format new comics get, should the user go back to a named one.
    const int listed = current >= 0 ? current
                                    : CPreferencesDialog::pageTypeIndexFor(
                                          pageTypes.names(), prefString(QStringLiteral("PageFormatPreference")));
    // pageTypeIndexFor returns -1 only for an empty list, so the max matters only in that case.
    m_pageType->setCurrentIndex(std::max(listed, 0));
    const bool named = current >= 0;
    (named ? m_named : m_custom)->setChecked(true);
    // With an empty list the named choice is disabled, which leaves the custom size as the only
    // way through.
    m_named->setEnabled(m_pageType->count() > 0);

    // The size fields start from the custom size even when a named type is checked. They show the
    // type's own size only after a type is chosen or the named choice is toggled on again.
    m_width = pointsField(this, 100000.0, initial.customSize.width);
    m_height = pointsField(this, 100000.0, initial.customSize.height);

    m_portrait = new QRadioButton(localizedString(u"CPageFormatDialog.portrait"_key), this);
    m_landscape = new QRadioButton(localizedString(u"CPageFormatDialog.landscape"_key), this);
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(m_portrait);
    orientation->addButton(m_landscape);
    (initial.portrait ? m_portrait : m_landscape)->setChecked(true);

    m_margins[Top] = pointsField(this, 10000.0, initial.topMargin);
    m_margins[Left] = pointsField(this, 10000.0, initial.leftMargin);
    m_margins[Right] = pointsField(this, 10000.0, initial.rightMargin);
    m_margins[Bottom] = pointsField(this, 10000.0, initial.bottomMargin);

    m_colorButton = new QPushButton(this);
    m_colorButton->setIconSize(QSize(40, 16));
    connect(m_colorButton, &QPushButton::clicked, this, &CPageFormatDialog::chooseColor);
    // setBackgroundColor needs m_colorButton to exist already, because the swatch takes its size
    // from the button's icon size.
    setBackgroundColor(initial.backgroundColor);

    auto* size = new QGridLayout;
    size->addWidget(m_named, 0, 0);
    size->addWidget(m_pageType, 0, 1, 1, 3);
    size->addWidget(m_custom, 1, 0, 1, 4);
    auto* widthLabel = new QLabel(localizedString(u"CPageFormatDialog.width"_key), this);
    widthLabel->setBuddy(m_width);
    auto* heightLabel = new QLabel(localizedString(u"CPageFormatDialog.height"_key), this);
    heightLabel->setBuddy(m_height);
    size->addWidget(widthLabel, 2, 0, Qt::AlignRight);
    size->addWidget(m_width, 2, 1);
    size->addWidget(heightLabel, 2, 2, Qt::AlignRight);
    size->addWidget(m_height, 2, 3);

    auto* turn = new QHBoxLayout;
    turn->addWidget(m_portrait);
    turn->addWidget(m_landscape);
    turn->addStretch();

    auto* marginsBox = new QGroupBox(localizedString(u"CPageFormatDialog.margins"_key), this);
    auto* margins = new QFormLayout(marginsBox);
    margins->addRow(localizedString(u"CPageFormatDialog.top"_key), m_margins[Top]);
    margins->addRow(localizedString(u"CPageFormatDialog.left"_key), m_margins[Left]);
    margins->addRow(localizedString(u"CPageFormatDialog.right"_key), m_margins[Right]);
    margins->addRow(localizedString(u"CPageFormatDialog.bottom"_key), m_margins[Bottom]);

    auto* background = new QFormLayout;
    background->addRow(localizedString(u"CPageFormatDialog.background"_key), m_colorButton);

    m_problem = makeProblemLabel(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPageFormatDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPageFormatDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(size);
    layout->addLayout(turn);
    layout->addWidget(marginsBox);
    layout->addLayout(background);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    // These connections are made only after every initial value is set, so building the dialog
    // never replaces the initial orientation or margins with the type's.
    connect(m_named, &QRadioButton::toggled, this, &CPageFormatDialog::updateEnabledFields);
    connect(m_named, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showTypeSize(m_pageType->currentIndex());
    });
    connect(m_pageType, &QComboBox::currentIndexChanged, this, &CPageFormatDialog::pageTypeChosen);
    updateEnabledFields();
}

NSDictionary* CPageFormatDialog::typeAt(int index) const
{
    // Returns null for the -1 an empty combo box reports and for any index past the end of the
    // list.
    return index >= 0 && index < m_types.types().size() ? m_types.types().at(index).get() : nullptr;
}

void CPageFormatDialog::showTypeSize(int index)
{
    if (const NSDictionary* type = typeAt(index)) {
        const Size size = PageTypes::sizeOf(*type);
        m_width->setValue(size.width);
        m_height->setValue(size.height);
    }
}

void CPageFormatDialog::pageTypeChosen(int index)
{
    const NSDictionary* type = typeAt(index);
    if (!type)
        return;
    (PageTypes::startsPortrait(*type) ? m_portrait : m_landscape)->setChecked(true);
    showTypeSize(index);
    static const QString kMarginKeys[] = {QStringLiteral("TopMargin"), QStringLiteral("LeftMargin"),
                                          QStringLiteral("RightMargin"), QStringLiteral("BottomMargin")};
    // Only margins the type defines are changed; a missing key leaves that field as it was.
    for (int margin : {Top, Left, Right, Bottom})
        if (const NSObject* value = type->valueForKey(kMarginKeys[margin]))
            m_margins[margin]->setValue(value->floatValue());
}

void CPageFormatDialog::updateEnabledFields()
{
    const bool named = m_named->isChecked();
    m_pageType->setEnabled(named);
    m_width->setEnabled(!named);
    m_height->setEnabled(!named);
}

PageFormatChange CPageFormatDialog::change() const
{
    PageFormatChange change;
    const int index = m_pageType->currentIndex();
    // pageType stays empty for a custom size or when nothing is selected. The size fields are
    // reported in either case.
    if (m_named->isChecked() && index >= 0 && index < m_types.types().size())
        change.pageType = m_types.types().at(index);
    change.customSize = Size{float(m_width->value()), float(m_height->value())};
    change.portrait = m_portrait->isChecked();
    change.topMargin = float(m_margins[Top]->value());
    change.leftMargin = float(m_margins[Left]->value());
    change.rightMargin = float(m_margins[Right]->value());
    change.bottomMargin = float(m_margins[Bottom]->value());
    change.backgroundColor = m_background;
    return change;
}

void CPageFormatDialog::setBackgroundColor(PackedColor color)
{
    m_background = color;
    // The swatch is filled with the colour, alpha included, then framed in the palette's mid
    // colour one pixel inside its edge, so a white or transparent colour still shows an outline.
    QPixmap swatch(m_colorButton->iconSize());
    swatch.fill(QColor::fromRgba(color));
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    m_colorButton->setIcon(QIcon(swatch));
}

void CPageFormatDialog::chooseColor()
{
    const QColor chosen = QColorDialog::getColor(QColor::fromRgba(m_background), this, QString(),
                                                 QColorDialog::ShowAlphaChannel);
    // An invalid colour means the colour dialog was cancelled, so the colour stays unchanged.
    if (chosen.isValid())
        setBackgroundColor(chosen.rgba());
}

void CPageFormatDialog::accept()
{
    // Validation is left to PageFormatChange::problem, applied to the values as the fields show
    // them now. An empty message hides any earlier reason and closes with Accepted.
    const QString why = change().problem();
    if (!why.isEmpty()) {
        m_problem->setText(why);
        m_problem->show();
        return;
    }
    m_problem->hide();
    QDialog::accept();
}
