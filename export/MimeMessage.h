#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class QIODevice;

// A new message as a mail program opens it from a file: headers with the
// subject, marked unsent so it opens as a draft, an empty text part and the
// attachments in base64. Lines end in CR LF; no header line passes 78
// characters.
class MimeMessage
{
public:
    struct Attachment
    {
        QString fileName;
        QByteArray contentType;
        QByteArray data;
    };

    MimeMessage();

    // Control characters (line breaks among them) become spaces, so a subject
    // cannot add headers.
    void setSubject(const QString& subject);
    QString subject() const { return m_subject; }
    void setDate(const QDateTime& date) { m_date = date; }
    // Random unless set; it never occurs in base64 text.
    void setBoundary(const QByteArray& boundary) { m_boundary = boundary; }
    void addAttachment(const QString& fileName, const QByteArray& contentType, const QByteArray& data);

    QByteArray toBytes() const;
    bool writeTo(QIODevice& device) const;

    static QString cleanedSubject(const QString& subject);
    // "Subject: …" folded, with RFC 2047 encoded words where the text is not
    // plain short ASCII; ends in CR LF.
    static QByteArray subjectHeader(const QString& subject);
    // Base64 in lines of 76 characters, each ending in CR LF.
    static QByteArray base64Lines(const QByteArray& data);

private:
    QByteArray headerBytes() const;

    QString m_subject;
    QDateTime m_date;
    QByteArray m_boundary;
    QList<Attachment> m_attachments;
};
