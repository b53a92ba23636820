#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// How the output commands reach the user and the desktop: a failure shown
// in a message box and a finished site or message opened by the desktop.
// Tests replace both to record the calls instead of blocking on a box or
// starting a browser.
namespace OutputHooks {

using WarningShower = std::function<void(QWidget* parent, const QString& text)>;
using UrlOpener = std::function<bool(const QUrl& url)>;
using Asker = std::function<bool(QWidget* parent, const QString& question)>;

void showWarning(QWidget* parent, const QString& text);
bool openUrl(const QUrl& url);
// A yes-or-no question; whether the answer was yes.
bool ask(QWidget* parent, const QString& question);

// An empty function puts back the desktop's own.
void setWarningShower(WarningShower shower);
void setUrlOpener(UrlOpener opener);
void setAsker(Asker asker);

// While it lives, warnings go to `shower` (a process printing unattended
// collects them); the shower before comes back afterwards.
class ScopedWarningShower
{
public:
    explicit ScopedWarningShower(WarningShower shower);
    ~ScopedWarningShower();
    ScopedWarningShower(const ScopedWarningShower&) = delete;
    ScopedWarningShower& operator=(const ScopedWarningShower&) = delete;

private:
    WarningShower m_previous;
};

} // namespace OutputHooks
