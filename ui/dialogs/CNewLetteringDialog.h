#pragma once

#include <QDialog>

#include <cstdint>

class PAFont;
class QFont;
class QLineEdit;
class QPushButton;

// The text and font of a lettering element. The process remembers the last
// text typed for a new lettering (kept by OK and Cancel alike).
class CNewLetteringDialog : public QDialog
{
    Q_OBJECT

public:
    // Editing an element: its text and font.
    CNewLetteringDialog(const QString& text, const PAFont* font, QWidget* parent = nullptr);
    // A new lettering: the remembered text ("lettering" at first) in `font`.
    static CNewLetteringDialog* forNewLettering(const PAFont* font, QWidget* parent = nullptr);

    static QString rememberedText();
    static void forgetText();

    QString text() const;
    const PAFont* font() const { return m_font; }

    // What the font dialog's choice does: family, whole points, and the
    // old style flags with bold and italic as chosen.
    void applyChosenFont(const QFont& chosen);

    QLineEdit* textField() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* fontButton() const { return m_fontButton; }

public slots:
    void done(int result) override;

private slots:
    void chooseFont();

private:
    void showFont();

    QLineEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_fontButton = nullptr;
    const PAFont* m_font = nullptr;
};
