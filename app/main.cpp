// The desktop program. Until the document window exists, it sets up what a
// start-up sets up (resources, language, preferences) and reports what it found.
#include "CommandLine.h"
#include "InterfaceLanguage.h"
#include "PaneloraVersion.h"
#include "PreferenceDefaults.h"
#include "QtSoundPlayer.h"
#include "Preferences.h"
#include "Resources.h"
#include "SingleInstance.h"
#include "StartupResources.h"
#include "StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Oxlen"));
    QCoreApplication::setApplicationName(QStringLiteral("Panelora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kPaneloraVersion));

    // Refused options end the start before anything is handed over.
    const CommandLine commandLine = CommandLine::parse(QCoreApplication::arguments(), QDir::currentPath());
    if (commandLine.outcome == CommandLine::Outcome::ShowText) {
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    }
    if (commandLine.outcome == CommandLine::Outcome::Refused) {
        std::fputs(qPrintable(commandLine.text), stderr);
        return CommandLine::kUsageStatus;
    }

    SingleInstance instance(SingleInstance::defaultFolder(), SingleInstance::instanceName());
    if (!instance.becomeFirst() && instance.heldElsewhere()) {
        QList<HandOffRequest> requests = commandLine.requests;
        if (requests.isEmpty())
            requests.append(HandOffRequest{});
        QString error;
        if (SingleInstance::sendRequests(instance.serverPath(), requests, SingleInstance::kPeerTimeoutMs, &error))
            return 0;
        std::fprintf(stderr, "Panelora is already running but does not respond (%s)\n", qPrintable(error));
        return 1;
    }

    SoundPlayer::install(std::make_unique<QtSoundPlayer>());
    initializeResources();
    const QString damaged = checkStringFiles();
    if (!damaged.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(damaged));
        return 1;
    }
    const bool qtTranslated = installQtTranslations(interfaceLanguage());
    PreferenceDefaults::applyAtStartup();

    const QString root = resourceRoot();
    std::printf("Panelora %s\n", kPaneloraVersion);
    std::printf("The document window is not built yet; this is what start-up found:\n");
    std::printf("  resource root:    %s%s\n", qPrintable(root), QFileInfo(root).isDir() ? "" : " (missing)");
    std::printf("  language:         %s (%s)\n", qPrintable(interfaceLanguage().code),
                qPrintable(interfaceLanguage().folderName));
    std::printf("  strings loaded:   %d\n", stringTable().count());
    std::printf("  Qt's dialogs:     %s\n", qtTranslated ? qPrintable(QLocale().name()) : "English (no translation found)");
    std::printf("  preference store: %s\n", qPrintable(preferenceStoreLocation()));
    std::printf("  page format:      %s\n", qPrintable(prefString(QStringLiteral("PageFormatPreference"))));
    std::printf("  stylesheet:       %s\n", qPrintable(prefString(QStringLiteral("StylesheetPreference"))));
    std::printf("  documents folder: %s\n", qPrintable(documentsFolder()));
    return 0;
}
