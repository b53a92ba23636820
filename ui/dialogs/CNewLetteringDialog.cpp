/*
 * Edits the text and font of a lettering element and keeps the last text of any closed dialog in a
 * process-wide string that new letterings start from. The font is a PAFont pointer, replaced
 * whenever the system font dialog returns a choice. The line edit shows its text in that face so
 * the user sees the result. OK is enabled only while the trimmed text is non-empty, and done()
 * stores the current text whatever the result.
 */
#include "CNewLetteringDialog.h"

#include "PAFont.h"
#include "Resources.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, created on first use, holds the remembered text shared by every dialog
// in the process.
QString& remembered()
{
    static QString text;
    return text;
}

// The field shows the font's face; very large lettering is shown smaller.
constexpr int kLargestShownSize = 48;

} // namespace

CNewLetteringDialog::CNewLetteringDialog(const QString& text, const PAFont* font, QWidget* parent)
    : QDialog(parent)
    , m_font(font ? font : PAFont::defaultFont())
{
    setWindowTitle(localizedString(u"CNewLetteringDialog"_key));

    m_text = new QLineEdit(text, this);
    m_text->setMinimumWidth(320);
    m_fontButton = new QPushButton(localizedString(u"CNewLetteringDialog.font"_key), this);
    connect(m_fontButton, &QPushButton::clicked, this, &CNewLetteringDialog::chooseFont);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewLetteringDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewLetteringDialog::reject);
    // Whitespace-only text disables OK. The lambda runs once right away so that the initial text
    // sets the button too.
    auto updateOk = [this] { m_ok->setEnabled(!m_text->text().trimmed().isEmpty()); };
    connect(m_text, &QLineEdit::textChanged, this, updateOk);
    updateOk();

    auto* row = new QHBoxLayout;
    row->addWidget(m_text, 1);
    row->addWidget(m_fontButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);

    showFont();
    m_text->selectAll();
    m_text->setFocus();
}

CNewLetteringDialog* CNewLetteringDialog::forNewLettering(const PAFont* font, QWidget* parent)
{
    // An empty memory, whether at first or after forgetText(), falls back to the localized default
    // text.
    if (remembered().isEmpty())
        remembered() = localizedString(u"lettering"_key);
    return new CNewLetteringDialog(remembered(), font, parent);
}

QString CNewLetteringDialog::rememberedText()
{
    return remembered();
}

void CNewLetteringDialog::forgetText()
{
    remembered().clear();
}

QString CNewLetteringDialog::text() const
{
    return m_text->text();
}

void CNewLetteringDialog::showFont()
{
    QFont shown(m_font->family());
    // The preview size is clamped, so a 120-unit font shows at 48 pixels and a 3-unit one at 6.
    shown.setPixelSize(std::clamp(int(m_font->size()), 6, kLargestShownSize));
    shown.setBold(m_font->isBold());
    shown.setItalic(m_font->isItalic());
    m_text->setFont(shown);
}

void CNewLetteringDialog::applyChosenFont(const QFont& chosen)
{
    // Only the bold and italic bits are cleared, so any other style flags of the old font carry
    // over to the new one.
    std::uint32_t style = m_font->style() & ~std::uint32_t(PAFont::FontStyleBold | PAFont::FontStyleItalic);
    if (chosen.weight() == QFont::Bold)
        style |= PAFont::FontStyleBold;
    if (chosen.italic())
        style |= PAFont::FontStyleItalic;
    // Sizes are whole page units: tenths of a point, divided by ten.
    const int tenths = int(std::lround(chosen.pointSizeF() * 10.0));
    const std::int32_t size = std::max(1, tenths / 10);
    m_font = PAFont::fontWithFamily(chosen.family(), size, style);
    showFont();
    m_text->setFocus();
}

void CNewLetteringDialog::chooseFont()
{
    QFont current(m_font->family());
    current.setPointSize(std::max<int>(1, m_font->size()));
    current.setBold(m_font->isBold());
    current.setItalic(m_font->isItalic());
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, this, QString(), QFontDialog::ScalableFonts);
    if (ok)
        applyChosenFont(chosen);
    else
        m_text->setFocus();
}

void CNewLetteringDialog::done(int result)
{
    // The text is stored in done() rather than accept(), so Cancel keeps the typed text as well.
    remembered() = m_text->text();
    QDialog::done(result);
}
