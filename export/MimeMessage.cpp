/*
 * Builds a draft e-mail as multipart/mixed MIME bytes. The message has a header block (date,
 * folded subject, X-Unsent, boundary), an empty text/plain part, one base64 part per attachment,
 * and the closing delimiter. writeTo streams these pieces to a device and stops at the first short
 * write; toBytes runs writeTo into an in-memory buffer. The subject is cleaned when set and
 * cleaned again when its header is built.
 */
#include "MimeMessage.h"

#include <QBuffer>
#include <QIODevice>
#include <QRandomGenerator>

namespace {

// Header lines are folded to at most this many characters before the CR LF.
constexpr int kMaxLine = 78;
constexpr int kBase64Line = 76;
// "=?UTF-8?B?" + "?=" around at most this many base64 characters keeps an
// encoded word within 75 characters.
constexpr int kEncodedWordData = 60;

// Accepts printable ASCII only; text holding "=?" is encoded as well, so a mail reader cannot take
// part of it for an RFC 2047 encoded word.
bool isPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return !text.contains(QStringLiteral("=?"));
}

// The quoted value of a header parameter.
QByteArray quoted(const QString& value)
{
    // Backslashes are escaped before quotes, so the backslash added before a quote is not doubled
    // again; non-ASCII characters stay as raw UTF-8.
    QByteArray text = value.toUtf8();
    text.replace('\\', "\\\\");
    text.replace('"', "\\\"");
    return '"' + text + '"';
}

} // namespace

MimeMessage::MimeMessage() : m_date(QDateTime::currentDateTime())
{
    // 18 random bytes give 24 base64url characters with no padding to trim.
    QByteArray random(18, '\0');
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    // "=_" cannot occur inside base64 text or a header value we write.
    m_boundary = "=_Panelora_" + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString MimeMessage::cleanedSubject(const QString& subject)
{
    QString cleaned = subject;
    // Each character is replaced by exactly one space, so the length never changes: C0 controls,
    // DEL, C1 controls, and the Unicode line and paragraph separators.
    for (QChar& c : cleaned) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return cleaned;
}

void MimeMessage::setSubject(const QString& subject) { m_subject = cleanedSubject(subject); }

void MimeMessage::addAttachment(const QString& fileName, const QByteArray& contentType, const QByteArray& data)
{
    m_attachments.append({fileName, contentType, data});
}

QByteArray MimeMessage::subjectHeader(const QString& subject)
{
    const QString text = cleanedSubject(subject);
    const QByteArray name = "Subject:";
    if (isPlainAscii(text) && name.size() + 1 + text.size() <= kMaxLine)
        return name + ' ' + text.toLatin1() + "\r\n";

    // Encoded words of whole characters, one per line after the first.
    QByteArray header = name;
    int start = 0;
    while (start < text.size()) {
        // The first word shares its line with the header's name.
        const int room = start == 0 ? (kMaxLine - int(name.size()) - 1 - 12) / 4 * 4 : kEncodedWordData;
        QByteArray utf8;
        int end = start;
        while (end < text.size()) {
            // A surrogate pair is taken as one character, so an encoded word never splits it; each
            // character's UTF-8 bytes likewise stay in one word.
            const int length = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
            const QByteArray next = text.mid(end, length).toUtf8();
            // n bytes need (n + 2) / 3 * 4 base64 characters, so a room of 56 allows 42 bytes and
            // a room of 60 allows 45. The first character of a word is always taken, so the outer
            // loop always advances.
            if (!utf8.isEmpty() && (utf8.size() + next.size() + 2) / 3 * 4 > room)
                break;
            utf8 += next;
            end += length;
        }
        // Continuation lines begin with a space, which folds them into the Subject header.
        header += (start == 0 ? " " : "\r\n ");
        header += "=?UTF-8?B?" + utf8.toBase64() + "?=";
        start = end;
    }
    if (text.isEmpty())
        header += ' ';
    return header + "\r\n";
}

QByteArray MimeMessage::base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // Reserves two bytes of CR LF per full line plus two for a last partial line; empty data gives
    // an empty result.
    lines.reserve(encoded.size() + encoded.size() / kBase64Line * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += kBase64Line) {
        lines.append(encoded.constData() + at, std::min<qsizetype>(kBase64Line, encoded.size() - at));
        lines += "\r\n";
    }
    return lines;
}

QByteArray MimeMessage::headerBytes() const
{
    QByteArray bytes;
    bytes += "MIME-Version: 1.0\r\n";
    bytes += "Date: " + m_date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    bytes += subjectHeader(m_subject);
    bytes += "X-Unsent: 1\r\n";
    bytes += "Content-Type: multipart/mixed;\r\n boundary=\"" + m_boundary + "\"\r\n";
    bytes += "\r\n";
    bytes += "This is a message in MIME format.\r\n";
    // The CR LF before "--" belongs to the delimiter, so the text part after the blank line below
    // is empty; each attachment opens with the same delimiter.
    bytes += "\r\n--" + m_boundary + "\r\n";
    bytes += "Content-Type: text/plain; charset=utf-8\r\n";
    bytes += "Content-Transfer-Encoding: 7bit\r\n";
    bytes += "\r\n";
    return bytes;
}

bool MimeMessage::writeTo(QIODevice& device) const
{
    auto put = [&device](const QByteArray& bytes) { return device.write(bytes) == bytes.size(); };
    if (!put(headerBytes()))
        return false;
    for (const Attachment& attachment : m_attachments) {
        QByteArray part = "\r\n--" + m_boundary + "\r\n";
        part += "Content-Type: " + attachment.contentType + ";\r\n name=" + quoted(attachment.fileName) + "\r\n";
        part += "Content-Transfer-Encoding: base64\r\n";
        part += "Content-Disposition: attachment;\r\n filename=" + quoted(attachment.fileName) + "\r\n";
        part += "\r\n";
        if (!put(part) || !put(base64Lines(attachment.data)))
            return false;
    }
    // The closing delimiter is the boundary followed by "--".
    return put("\r\n--" + m_boundary + "--\r\n");
}

QByteArray MimeMessage::toBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeTo(buffer);
    return bytes;
}
