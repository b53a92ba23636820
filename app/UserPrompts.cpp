#include "UserPrompts.h"

#include "Resources.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

// The same filter serves the open and save dialogs.
QString documentFilter()
{
    return localizedString(u"DocumentFilter"_key);
}

} // namespace

UserPrompts::~UserPrompts() = default;

UserPrompts::SaveAnswer UserPrompts::askSaveChanges(QWidget* parent, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    localizedFormat(u"$SaveChangesQuestion"_key, title),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    // Enter saves; Escape, closing the box or any other result falls through to Cancel.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::DontSave;
    default: return SaveAnswer::Cancel;
    }
}

bool UserPrompts::askOpenDamaged(QWidget* parent, const QString& path)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    localizedFormat(u"$DocumentDamaged"_key, QDir::toNativeSeparators(path)),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setInformativeText(localizedString(u"FileDisplayAttempt"_key));
    // Cancel is the default, so Enter declines the damaged file; only an explicit Ok returns true.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool UserPrompts::askRevert(QWidget* parent, const QString& title)
{
    // Cancel is the default button, so only an explicit Ok reverts.
    return QMessageBox::question(parent, QGuiApplication::applicationDisplayName(),
                                 localizedFormat(u"$RevertQuestion"_key, title),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Ok;
}

QStringList UserPrompts::askOpenPaths(QWidget* parent, const QString& folder)
{
    // Starts in `folder`; cancelling gives an empty list.
    return QFileDialog::getOpenFileNames(parent, QString(), folder, documentFilter());
}

QString UserPrompts::askSavePath(QWidget* parent, const QString& suggestedPath)
{
    QFileDialog dialog(parent, QString(), suggestedPath, documentFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets ".comicdoc" appended by the dialog.
    dialog.setDefaultSuffix(QStringLiteral("comicdoc"));
    // Cancelling, or a dialog that selected nothing, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool UserPrompts::askReplace(QWidget* parent, const QString& path)
{
    // No is the default, so Enter keeps the existing file.
    return QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(),
                                localizedFormat(u"$ExportExists"_key, QDir::toNativeSeparators(path)),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void UserPrompts::reportError(QWidget* parent, const QString& message, const QString& detail)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok, parent);
    // An empty detail leaves the informative text blank.
    box.setInformativeText(detail);
    box.exec();
}

void UserPrompts::inform(QWidget* parent, const QString& message)
{
    QMessageBox::information(parent, QGuiApplication::applicationDisplayName(), message);
}
