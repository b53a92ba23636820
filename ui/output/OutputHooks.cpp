/*
 * Sends warnings, yes-or-no questions and URL opening through three replaceable function objects,
 * each a function-local static. When one of them is empty, the call falls back to QMessageBox or
 * QDesktopServices. ScopedWarningShower swaps its shower in when built and puts the previous one
 * back when destroyed, so such scopes nest correctly when they end in reverse order.
 */
#include "OutputHooks.h"

#include "Resources.h"
#include "ResourceNames.h"

#include <QDesktopServices>
#include <QMessageBox>

#include <utility>

namespace OutputHooks {
namespace {

WarningShower& warningShower()
{
    // Empty until a shower is set, which selects the message-box fallback in showWarning.
    static WarningShower shower;
    return shower;
}

UrlOpener& urlOpener()
{
    static UrlOpener opener;
    return opener;
}

Asker& asker()
{
    static Asker theAsker;
    return theAsker;
}

} // namespace

void showWarning(QWidget* parent, const QString& text)
{
    if (warningShower()) {
        warningShower()(parent, text);
        return;
    }
    const QString title = localizedString(u"CExporterDialog"_key);
    // Warnings and questions share one localized title.
    QMessageBox::warning(parent, title, text);
}

bool openUrl(const QUrl& url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

bool ask(QWidget* parent, const QString& question)
{
    if (asker())
        return asker()(parent, question);
    const QString title = localizedString(u"CExporterDialog"_key);
    // Only a Yes answer gives true; any other button counts as no.
    return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void setWarningShower(WarningShower shower) { warningShower() = std::move(shower); }
void setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }
void setAsker(Asker theAsker) { asker() = std::move(theAsker); }

// std::exchange installs the new shower and keeps the old one in m_previous in a single step.
ScopedWarningShower::ScopedWarningShower(WarningShower shower)
    : m_previous(std::exchange(warningShower(), std::move(shower)))
{
}

ScopedWarningShower::~ScopedWarningShower()
{
    // Restores whatever was installed before, including an empty function, which means the message
    // box again.
    warningShower() = std::move(m_previous);
}

} // namespace OutputHooks
