#pragma once

#include "StylesheetChoices.h"

#include <QDialog>
#include <QList>
#include <QString>

class PageTypes;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The preferences: update check, clipping, sounds, output filtering, the
// page format, orientation and stylesheet of new comics, and the autosave
// interval. Every control's objectName is its control id; the preferences
// are written on OK only.
class CPreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    enum ControlId {
        kCheckVersion = 1025,
        kClipElements = 1022,
        kPlaySounds = 1024,
        kFilterAtScreenRes = 1023,
        kNamedFormat = 1014,
        kCustomSize = 1015,
        kPageType = 1016,
        kWidth = 1017,
        kHeight = 1018,
        kLandscape = 1004,
        kPortrait = 1005,
        kStylesheet = 1021,
        kAutosave = 1040,
        kAutosaveMinutes = 1041,
    };

    static constexpr int kDefaultAutosaveMinutes = 3;
    static constexpr int kMaxAutosaveMinutes = 60;

    // The preferences as they are stored now.
    explicit CPreferencesDialog(const PageTypes& pageTypes, QWidget* parent = nullptr);
    // With the stylesheets offered given (tests).
    CPreferencesDialog(const PageTypes& pageTypes, const QList<StylesheetChoice>& stylesheets, QWidget* parent = nullptr);

    // "AutosaveMinutesPreference": 0 (off) or 1 to 60; unset gives 3, a
    // negative value off, a larger one 60.
    static int autosaveMinutes();

    // The entry to select for a stored "StylesheetPreference" (what
    // StylesheetChoice::preference writes, or a label older versions stored
    // in any interface language): empty gives the built-in default values; a
    // file choice whose value or label equals it; else for "LABEL: NAME" the
    // built-in file NAME; else (the "Default" of any language, a stylesheet
    // that is gone) the built-in default values.
    static int stylesheetIndexFor(const QList<StylesheetChoice>& choices, const QString& preference);

    // The page type to select for a stored "PageFormatPreference": the one
    // of that name, else the first of that name in any case, else the first.
    static int pageTypeIndexFor(const QStringList& names, const QString& preference);

    // The named control.
    template <class Control>
    Control* control(ControlId id) const { return findChild<Control*>(QString::number(int(id))); }

    QPushButton* okButton() const;
    QLabel* problemLabel() const { return m_problem; }

public slots:
    void accept() override;

private:
    void build(const PageTypes& pageTypes);
    void pageTypeChosen(int index);
    void updateEnabledFields();
    void updateAcceptable();
    bool sizeAcceptable() const;
    void store() const;

    QList<StylesheetChoice> m_stylesheets;
    QList<QString> m_typeSizes;
    QCheckBox* m_checkVersion = nullptr;
    QCheckBox* m_clipElements = nullptr;
    QCheckBox* m_playSounds = nullptr;
    QCheckBox* m_filterAtScreenRes = nullptr;
    QRadioButton* m_named = nullptr;
    QRadioButton* m_custom = nullptr;
    QComboBox* m_pageType = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QRadioButton* m_landscape = nullptr;
    QRadioButton* m_portrait = nullptr;
    QComboBox* m_stylesheet = nullptr;
    QCheckBox* m_autosave = nullptr;
    QSpinBox* m_autosaveMinutes = nullptr;
    QLabel* m_problem = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
