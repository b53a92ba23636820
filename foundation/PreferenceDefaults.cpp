/*
 * Writes the program's preference defaults once per user store and resets the update-check counter
 * when the program version changes; applyAtStartup runs both, in that order. The default page
 * format comes from the page-types list of the language folders, matched against the paper size
 * that the locale code gives.
 */
#include "PreferenceDefaults.h"

#include "LocalePaper.h"
#include "NSArray.h"
#include "NSDictionary.h"
#include "PaneloraVersion.h"
#include "Preferences.h"
#include "PropertyList.h"
#include "Resources.h"
#include "TextCodecs.h"

namespace PreferenceDefaults {

namespace {

bool sameSizeEitherWay(Size a, Size b)
{
    return (a.width == b.width && a.height == b.height) || (a.width == b.height && a.height == b.width);
}

// Scans each entry and keeps the last match, comparing sizes in both orientations; entries that
// are not dictionaries are skipped, and no match gives an empty name.
QString lastNameOfSize(NSArray* types, Size size)
{
    QString name;
    for (const NSObject& entry : *types) {
        NSDictionary* type = entry.dictionaryValue();
        if (type && sameSizeEitherWay(sizeFromString(type->stringForKey(QStringLiteral("Size"))), size))
            name = type->stringForKey(QStringLiteral("Name"));
    }
    return name;
}

} // namespace

QString pageFormatForPaper(Size paper, NSDictionary* pageTypes)
{
    NSArray* types = pageTypes ? pageTypes->arrayForKey(QStringLiteral("Page Types")) : nullptr;
    if (types) {
        QString name = lastNameOfSize(types, paper);
        // When the paper size has no entry, the name of the 400 by 600 entry is used; only when
        // that is absent too, or the list is missing, does the result become US Letter.
        if (name.isEmpty())
            name = lastNameOfSize(types, Size{400, 600});
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("US Letter");
}

void applyFirstRunDefaults(int paperCode)
{
    if (prefBool(QStringLiteral("Defaults-Set")))
        return;
    // The flag is set before the defaults, so they are written at most once; with the store
    // detached the read gives false and each write is dropped, so nothing changes.
    setPrefBool(QStringLiteral("Defaults-Set"), true);

    RefPtr<NSDictionary> pageTypes(
        PropertyList::propertyListFromFile(localizedResourcePath(u"PageTypes.plist"_loc)));
    const QString pageFormat = pageFormatForPaper(LocalePaper::sizeForCode(paperCode), pageTypes.get());

    // The same value in every interface language (the stylesheet files read
    // any label before ": ", so older versions understand it too).
    setPrefString(QStringLiteral("StylesheetPreference"), QStringLiteral("BuiltIn: Oxlen-intl"));
    setPrefString(QStringLiteral("PageFormatPreference"), pageFormat);
    setPrefBool(QStringLiteral("PageFormatCustomPreference"), false);
    setPrefString(QStringLiteral("PageFormatSizePreference"), stringFromSize(Size{600, 400}));
    setPrefBool(QStringLiteral("PageOrientationPreference"), true);
    setPrefBool(QStringLiteral("CheckVersionPreference"), true);
    setPrefBool(QStringLiteral("OverrideStylesheetPreference"), true);
    setPrefBool(QStringLiteral("SyncStylesheetPreference"), false);
    setPrefBool(QStringLiteral("ClipElementsPreference"), false);
    setPrefBool(QStringLiteral("PlaySoundsPreference"), true);
    setPrefBool(QStringLiteral("FilterImagesAtScreenResPreference"), true);
    setPrefInt(QStringLiteral("CheckCountPreference"), 0);
}

void applyVersionChange(const QString& currentVersion)
{
    if (prefString(QStringLiteral("LastVersion")) == currentVersion)
        return;
    // Also runs on the first start, since LastVersion is then unset, after applyFirstRunDefaults
    // has already zeroed the counter.
    setPrefInt(QStringLiteral("CheckCountPreference"), 0);
    setPrefString(QStringLiteral("LastVersion"), currentVersion);
}

void applyAtStartup()
{
    applyFirstRunDefaults(LocalePaper::localeCode());
    applyVersionChange(QString::fromLatin1(kPaneloraVersion));
}

} // namespace PreferenceDefaults
