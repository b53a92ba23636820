#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Damaged copies of one document, made the same way on every run (a fixed
// list, a fixed seed): the archive's bytes mutated, the comic data inside the
// package mutated and packed again (so the damage reaches the comic reader,
// not only the archive reader), and pictures inside the package broken.
struct DocumentMutant
{
    QString name;
    QByteArray document;
};

class DocumentMutants
{
public:
    // packageFolder holds "ComicData.pac" and "Images"; it is packed as the
    // original and used as the base of the package mutants (and left as it was).
    explicit DocumentMutants(const QString& packageFolder);

    const QByteArray& original() const { return m_original; }

    QList<DocumentMutant> archiveMutants() const;
    QList<DocumentMutant> comicStructureMutants() const;
    QList<DocumentMutant> comicValueMutants() const;
    QList<DocumentMutant> pictureMutants() const;

private:
    // The package packed with ComicData.pac replaced by comicData.
    QByteArray withComicData(const QByteArray& comicData) const;
    // The package packed with one file of "Images" replaced (or, with a null
    // content, made a folder).
    QByteArray withPicture(const QString& name, const QByteArray& content) const;
    QByteArray packed(const QString& folder) const;

    QString m_folder;
    QByteArray m_original;
    QByteArray m_comicData;
    QString m_pictureName;
};
