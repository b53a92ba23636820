#pragma once

#include "PageFormatChange.h"

#include <QDialog>

class NSDictionary;
class PageTypes;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The page format: a named paper size or a custom one, the orientation,
// the four margins and the background colour, collected as a
// PageFormatChange. OK closes the dialog only for a change the comic can
// take; otherwise the reason shows under the fields.
class CPageFormatDialog : public QDialog
{
    Q_OBJECT

public:
    CPageFormatDialog(const PageFormatChange& initial, const PageTypes& pageTypes, QWidget* parent = nullptr);

    // The values as the fields hold them now.
    PageFormatChange change() const;

    void setBackgroundColor(PackedColor color);
    PackedColor backgroundColor() const { return m_background; }

    QRadioButton* namedChoice() const { return m_named; }
    QRadioButton* customChoice() const { return m_custom; }
    QComboBox* pageTypeField() const { return m_pageType; }
    QDoubleSpinBox* widthField() const { return m_width; }
    QDoubleSpinBox* heightField() const { return m_height; }
    QRadioButton* portraitChoice() const { return m_portrait; }
    QRadioButton* landscapeChoice() const { return m_landscape; }
    QDoubleSpinBox* marginField(int index) const { return m_margins[index]; }
    QPushButton* colorButton() const { return m_colorButton; }
    QLabel* problemLabel() const { return m_problem; }

    // Margin fields in this order.
    enum Margin { Top, Left, Right, Bottom };

public slots:
    void accept() override;

private slots:
    void chooseColor();

private:
    void updateEnabledFields();
    NSDictionary* typeAt(int index) const;
    // The format's size in the size fields.
    void showTypeSize(int index);
    // A format chosen in the list brings its orientation, size and margins.
    void pageTypeChosen(int index);

    const PageTypes& m_types;
    QRadioButton* m_named = nullptr;
    QRadioButton* m_custom = nullptr;
    QComboBox* m_pageType = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
    QPushButton* m_colorButton = nullptr;
    QLabel* m_problem = nullptr;
    PackedColor m_background = kOpaqueWhite;
};
