/*
 * Reads the program's preferences into a form, lets the user edit them, and writes them back
 * through store() when OK is accepted. The page format for new comics is either a named type from
 * PageTypes or a custom width and height within NewComic's side limits. Only the custom size is
 * validated, live as the user types, and OK stays disabled with the allowed range shown while it
 * is out of bounds. Stored stylesheet and page format names are resolved by stylesheetIndexFor and
 * pageTypeIndexFor, both of which fall back to a default entry when nothing matches. Each control
 * carries its ControlId as its object name.
 */
#include "CPreferencesDialog.h"

#include "NSDictionary.h"
#include "NewComic.h"
#include "PageTypes.h"
#include "Preferences.h"
#include "ProblemLabel.h"
#include "Resources.h"
#include "TextCodecs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// build() uses these keys to read each preference and store() uses them to write it; kSizeKey is
// only written in this file.
const QString kCheckVersionKey = QStringLiteral("CheckVersionPreference");
const QString kClipElementsKey = QStringLiteral("ClipElementsPreference");
const QString kPlaySoundsKey = QStringLiteral("PlaySoundsPreference");
const QString kFilterKey = QStringLiteral("FilterImagesAtScreenResPreference");
const QString kCustomKey = QStringLiteral("PageFormatCustomPreference");
const QString kPageFormatKey = QStringLiteral("PageFormatPreference");
const QString kSizeKey = QStringLiteral("PageFormatSizePreference");
const QString kOrientationKey = QStringLiteral("PageOrientationPreference");
const QString kStylesheetKey = QStringLiteral("StylesheetPreference");
const QString kAutosaveKey = QStringLiteral("AutosaveMinutesPreference");

// Sets the ControlId in decimal as the control's object name, so an id of 3 becomes "3". It
// returns the control so that creating and naming fit in one expression.
template <class Control>
Control* named(Control* control, CPreferencesDialog::ControlId id)
{
    control->setObjectName(QString::number(int(id)));
    return control;
}

// The range and two decimals match the limits that sizeAcceptable checks. Keyboard tracking is
// switched on explicitly so the value follows each keystroke.
QDoubleSpinBox* sideField(QWidget* parent, CPreferencesDialog::ControlId id)
{
    auto* field = named(new QDoubleSpinBox(parent), id);
    field->setRange(NewComic::kMinCustomSide, NewComic::kMaxCustomSide);
    field->setDecimals(2);
    field->setKeyboardTracking(true);
    return field;
}

} // namespace

// Finds a page type by exact name first, then by case-insensitive name, and otherwise falls back
// to the first entry; it returns -1 only for an empty list. Example: "a4" against {"Letter", "A4"}
// gives 1 in the second pass, and "Tabloid" gives 0.
int CPreferencesDialog::pageTypeIndexFor(const QStringList& names, const QString& wanted)
{
    const qsizetype exact = names.indexOf(wanted);
    if (exact >= 0)
        return int(exact);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return names.isEmpty() ? -1 : 0;
}

// Uses the stylesheets that StylesheetChoices::list() gives; the second constructor takes the list
// directly.
CPreferencesDialog::CPreferencesDialog(const PageTypes& pageTypes, QWidget* parent)
    : CPreferencesDialog(pageTypes, StylesheetChoices::list(), parent)
{
}

CPreferencesDialog::CPreferencesDialog(const PageTypes& pageTypes, const QList<StylesheetChoice>& stylesheets,
                                       QWidget* parent)
    : QDialog(parent)
    , m_stylesheets(stylesheets)
{
    setWindowTitle(localizedString(u"CPreferencesDialog"_key));
    build(pageTypes);
}

int CPreferencesDialog::autosaveMinutes()
{
    // A stored value outside 0 to kMaxAutosaveMinutes is clamped, so a negative one reads as 0,
    // which means autosave is off.
    const int stored = prefInt(kAutosaveKey, kDefaultAutosaveMinutes);
    return std::clamp(stored, 0, kMaxAutosaveMinutes);
}

// Resolves a stored stylesheet preference to a list index; it returns -1 only for an empty list.
// The default-values entry is the first one with an empty path, or entry 0 if none has an empty
// path.
int CPreferencesDialog::stylesheetIndexFor(const QList<StylesheetChoice>& choices, const QString& preference)
{
    if (choices.isEmpty())
        return -1;
    auto defaultValues = [&choices] {
        for (qsizetype i = 0; i < choices.size(); ++i)
            if (choices[i].path.isEmpty())
                return int(i);
        return 0;
    };
    if (preference.isEmpty())
        return defaultValues();
    // A user's stylesheet by its name, or a label as listed in this language.
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (!choices[i].path.isEmpty() && (choices[i].preference() == preference || choices[i].label == preference))
            return int(i);
    // "BuiltIn: NAME", or the label of any language before ": ".
    const qsizetype separator = preference.indexOf(QStringLiteral(": "));
    // Example: "BuiltIn: Classic" yields the name "Classic" after the two-character separator, and
    // that name is matched only against built-in choices.
    if (separator >= 0) {
        const QString name = preference.mid(separator + 2);
        for (qsizetype i = 0; i < choices.size(); ++i)
            if (choices[i].builtIn && choices[i].name == name)
                return int(i);
    }
    // Anything else, such as the "Default" of any language, means the
    // built-in default values.
    return defaultValues();
}

void CPreferencesDialog::build(const PageTypes& pageTypes)
{
    m_checkVersion = named(new QCheckBox(localizedString(u"CPreferencesDialog.checkVersion"_key), this), kCheckVersion);
    m_clipElements = named(new QCheckBox(localizedString(u"CPreferencesDialog.clipElements"_key), this), kClipElements);
    m_playSounds = named(new QCheckBox(localizedString(u"CPreferencesDialog.playSounds"_key), this), kPlaySounds);
    m_filterAtScreenRes =
        named(new QCheckBox(localizedString(u"CPreferencesDialog.filterAtScreenRes"_key), this), kFilterAtScreenRes);
    m_checkVersion->setChecked(prefBool(kCheckVersionKey));
    m_clipElements->setChecked(prefBool(kClipElementsKey));
    m_playSounds->setChecked(prefBool(kPlaySoundsKey));
    m_filterAtScreenRes->setChecked(prefBool(kFilterKey));

    m_autosave = named(new QCheckBox(localizedString(u"CPreferencesDialog.autosave"_key), this), kAutosave);
    m_autosaveMinutes = named(new QSpinBox(this), kAutosaveMinutes);
    // The minutes field starts at 1 because 0 is expressed by unchecking autosave. A stored 0
    // still shows kDefaultAutosaveMinutes, ready for when autosave is turned on again.
    m_autosaveMinutes->setRange(1, kMaxAutosaveMinutes);
    const int minutes = autosaveMinutes();
    m_autosave->setChecked(minutes > 0);
    m_autosaveMinutes->setValue(minutes > 0 ? minutes : kDefaultAutosaveMinutes);
    connect(m_autosave, &QCheckBox::toggled, m_autosaveMinutes, &QSpinBox::setEnabled);
    // The connection was made after setChecked, so the initial enabled state has to be set by
    // hand.
    m_autosaveMinutes->setEnabled(m_autosave->isChecked());

    m_named = named(new QRadioButton(localizedString(u"CPreferencesDialog.namedFormat"_key), this), kNamedFormat);
    m_custom = named(new QRadioButton(localizedString(u"CPreferencesDialog.customSize"_key), this), kCustomSize);
    auto* mode = new QButtonGroup(this);
    mode->addButton(m_named);
    mode->addButton(m_custom);

    m_pageType = named(new QComboBox(this), kPageType);
    // m_typeSizes holds each type's size as a string, entry for entry with the combo box, so
    // pageTypeChosen can fill the fields without going back to PageTypes.
    for (const RefPtr<NSDictionary>& type : pageTypes.types()) {
        m_pageType->addItem(type->stringForKey(QStringLiteral("Name")));
        m_typeSizes.append(stringFromSize(PageTypes::sizeOf(*type)));
    }
    m_pageType->setCurrentIndex(pageTypeIndexFor(pageTypes.names(), prefString(kPageFormatKey)));

    m_width = sideField(this, kWidth);
    m_height = sideField(this, kHeight);
    // Without page types only a custom size can be chosen.
    const bool custom = prefInt(kCustomKey) != 0 || m_pageType->count() == 0;
    m_named->setEnabled(m_pageType->count() > 0);
    (custom ? m_custom : m_named)->setChecked(true);
    // A custom choice shows the stored custom size. A named one shows the type's size through a
    // direct call, because the index signal is connected only at the end of build().
    if (custom) {
        const Size size = NewComic::customPaperFromPreferences();
        m_width->setValue(size.width);
        m_height->setValue(size.height);
    } else {
        pageTypeChosen(m_pageType->currentIndex());
    }

    m_landscape = named(new QRadioButton(localizedString(u"CPreferencesDialog.landscape"_key), this), kLandscape);
    m_portrait = named(new QRadioButton(localizedString(u"CPreferencesDialog.portrait"_key), this), kPortrait);
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(m_landscape);
    orientation->addButton(m_portrait);
    (prefInt(kOrientationKey) != 0 ? m_portrait : m_landscape)->setChecked(true);

    m_stylesheet = named(new QComboBox(this), kStylesheet);
    for (const StylesheetChoice& choice : m_stylesheets)
        m_stylesheet->addItem(choice.label);
    m_stylesheet->setCurrentIndex(stylesheetIndexFor(m_stylesheets, prefString(kStylesheetKey)));

    // Layout: new comics first, then the program's behaviour.
    auto* comics = new QGroupBox(localizedString(u"CPreferencesDialog.newComics"_key), this);
    auto* format = new QGridLayout(comics);
    format->addWidget(m_named, 0, 0);
    format->addWidget(m_pageType, 0, 1, 1, 3);
    format->addWidget(m_custom, 1, 0, 1, 4);
    auto* widthLabel = new QLabel(localizedString(u"CPreferencesDialog.width"_key), comics);
    widthLabel->setBuddy(m_width);
    auto* heightLabel = new QLabel(localizedString(u"CPreferencesDialog.height"_key), comics);
    heightLabel->setBuddy(m_height);
    format->addWidget(widthLabel, 2, 0, Qt::AlignRight);
    format->addWidget(m_width, 2, 1);
    format->addWidget(heightLabel, 2, 2, Qt::AlignRight);
    format->addWidget(m_height, 2, 3);
    auto* turn = new QHBoxLayout;
    turn->addWidget(m_portrait);
    turn->addWidget(m_landscape);
    turn->addStretch();
    format->addLayout(turn, 3, 0, 1, 4);
    auto* stylesheetLabel = new QLabel(localizedString(u"CPreferencesDialog.stylesheet"_key), comics);
    stylesheetLabel->setBuddy(m_stylesheet);
    format->addWidget(stylesheetLabel, 4, 0);
    format->addWidget(m_stylesheet, 4, 1, 1, 3);

    auto* autosaveRow = new QHBoxLayout;
    autosaveRow->addWidget(m_autosave);
    autosaveRow->addWidget(m_autosaveMinutes);
    autosaveRow->addWidget(new QLabel(localizedString(u"CPreferencesDialog.minutes"_key), this));
    autosaveRow->addStretch();

    m_problem = makeProblemLabel(this);
    // The label's text never changes and states the allowed side range; updateAcceptable only
    // shows or hides it.
    m_problem->setText(localizedFormat(u"CPreferencesDialog.sizeRange"_key, int(NewComic::kMinCustomSide),
                                       int(NewComic::kMaxCustomSide)));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CPreferencesDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CPreferencesDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(comics);
    layout->addWidget(m_checkVersion);
    layout->addWidget(m_clipElements);
    layout->addWidget(m_playSounds);
    layout->addWidget(m_filterAtScreenRes);
    layout->addLayout(autosaveRow);
    layout->addWidget(m_problem);
    layout->addWidget(m_buttons);

    // Signals are connected only after every field holds its stored value, so none of the setup
    // above runs the handlers.
    connect(m_pageType, &QComboBox::currentIndexChanged, this, &CPreferencesDialog::pageTypeChosen);
    connect(m_named, &QRadioButton::toggled, this, &CPreferencesDialog::updateEnabledFields);
    // The spin box reports only text it can take; its editor reports every key.
    for (QDoubleSpinBox* field : {m_width, m_height})
        if (auto* editor = field->findChild<QLineEdit*>())
            connect(editor, &QLineEdit::textChanged, this, &CPreferencesDialog::updateAcceptable);
    // Runs once to set the enabled fields, OK and the problem label for the initial choice.
    updateEnabledFields();
}

QPushButton* CPreferencesDialog::okButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

void CPreferencesDialog::pageTypeChosen(int index)
{
    // An index of -1, from an empty or unset combo box, is ignored and leaves the size fields as
    // they were.
    if (index < 0 || index >= m_typeSizes.size())
        return;
    const Size size = sizeFromString(m_typeSizes[index]);
    m_width->setValue(size.width);
    m_height->setValue(size.height);
}

void CPreferencesDialog::updateEnabledFields()
{
    const bool named = m_named->isChecked();
    m_pageType->setEnabled(named);
    m_width->setEnabled(!named);
    m_height->setEnabled(!named);
    updateAcceptable();
}

bool CPreferencesDialog::sizeAcceptable() const
{
    auto usable = [](const QDoubleSpinBox* field) {
        // The value is parsed from the text being typed rather than taken from value(), which
        // keeps the last acceptable number. The spin box's own validation and the side range must
        // both pass, and a non-finite parse fails.
        const double value = field->valueFromText(field->cleanText());
        return field->hasAcceptableInput() && std::isfinite(value) && value >= NewComic::kMinCustomSide
            && value <= NewComic::kMaxCustomSide;
    };
    return usable(m_width) && usable(m_height);
}

void CPreferencesDialog::updateAcceptable()
{
    // A named page type brings its own size; only a custom one must fit.
    const bool acceptable = m_named->isChecked() || sizeAcceptable();
    okButton()->setEnabled(acceptable);
    m_problem->setVisible(!acceptable);
}

void CPreferencesDialog::accept()
{
    // The state is computed again here rather than taken from the button, so an out-of-range
    // custom size never reaches store().
    updateAcceptable();
    if (!okButton()->isEnabled())
        return;
    store();
    QDialog::accept();
}

void CPreferencesDialog::store() const
{
    setPrefBool(kCheckVersionKey, m_checkVersion->isChecked());
    setPrefBool(kClipElementsKey, m_clipElements->isChecked());
    setPrefBool(kPlaySoundsKey, m_playSounds->isChecked());
    setPrefBool(kFilterKey, m_filterAtScreenRes->isChecked());
    setPrefInt(kCustomKey, m_custom->isChecked() ? 1 : 0);
    // With no current type, the stored format name is left as it was.
    if (m_pageType->currentIndex() >= 0)
        setPrefString(kPageFormatKey, m_pageType->currentText());
    // A size outside the limits is not written, so with a named type the previous custom size is
    // kept. For a custom choice, accept() has already made sure the size fits.
    if (sizeAcceptable())
        setPrefString(kSizeKey, stringFromSize(Size{float(m_width->value()), float(m_height->value())}));
    setPrefBool(kOrientationKey, m_portrait->isChecked());
    if (m_stylesheet->currentIndex() >= 0)
        setPrefString(kStylesheetKey, m_stylesheets.value(m_stylesheet->currentIndex()).preference());
    // Unchecked autosave is stored as 0 minutes, which autosaveMinutes() reads back as off.
    setPrefInt(kAutosaveKey, m_autosave->isChecked() ? m_autosaveMinutes->value() : 0);
}
