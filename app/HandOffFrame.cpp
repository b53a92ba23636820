/*
 * Encodes and decodes the messages one start of the program sends to the running one. A frame is a
 * little-endian command, then the path and the printer name, each written as a byte count followed
 * by UTF-16LE units. encodeHandOffFrame writes that layout, and HandOffFrameReader parses it from
 * bytes appended as they arrive. The reader first consumes the greeting, then returns at most one
 * frame per call to next; it checks each length as soon as it can be read and refuses for good on
 * any breach. isAcceptableHandOff is the shared rule for requests built from a command line and
 * for frames received.
 */
#include "HandOffFrame.h"

#include <QDir>
#include <QtEndian>

namespace {

void appendUInt32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendText(QByteArray& out, const QString& text)
{
    // The count is in bytes, two per UTF-16 unit: the path /a is written as the count 4 followed
    // by four bytes.
    appendUInt32(out, quint32(text.size() * 2));
    for (const QChar c : text) {
        char bytes[2];
        qToLittleEndian(c.unicode(), bytes);
        out.append(bytes, 2);
    }
}

quint32 readUInt32(const QByteArray& in, qsizetype at)
{
    return qFromLittleEndian<quint32>(in.constData() + at);
}

QString readText(const QByteArray& in, qsizetype at, quint32 bytes)
{
    // next refuses an odd byte count before this is reached, so bytes / 2 drops nothing.
    QString text(qsizetype(bytes / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(in.constData() + at + 2 * i));
    return text;
}

bool isKnownCommand(quint32 command)
{
    // Any value outside the four enumerators falls through to false, so an arbitrary number from a
    // peer is not taken as a command.
    switch (HandOffCommand(command)) {
    case HandOffCommand::BringForward:
    case HandOffCommand::Open:
    case HandOffCommand::Print:
    case HandOffCommand::PrintTo:
        return true;
    }
    return false;
}

} // namespace

QByteArray encodeHandOffFrame(const HandOffRequest& request)
{
    QByteArray out;
    appendUInt32(out, quint32(request.command));
    appendText(out, request.path);
    appendText(out, request.printer);
    return out;
}

QByteArray encodeHandOffAnswer(quint32 answer)
{
    QByteArray out;
    appendUInt32(out, answer);
    return out;
}

bool isAcceptableHandOff(const HandOffRequest& request)
{
    if (!isKnownCommand(quint32(request.command)))
        return false;
    if (request.path.size() > kHandOffMaxPathUnits || request.printer.size() > kHandOffMaxPrinterUnits)
        return false;
    if (request.path.contains(QChar(0)) || request.printer.contains(QChar(0)))
        return false;
    // BringForward must carry neither a path nor a printer.
    if (request.command == HandOffCommand::BringForward)
        return request.path.isEmpty() && request.printer.isEmpty();
    // Other commands need a non-empty path that is absolute and starts with a slash, so a path
    // such as C:/x is refused even where QDir counts it as absolute.
    if (request.path.isEmpty() || !QDir::isAbsolutePath(request.path) || !request.path.startsWith(u'/'))
        return false;
    if (request.command == HandOffCommand::PrintTo)
        return !request.printer.isEmpty();
    return request.printer.isEmpty();
}

void HandOffFrameReader::append(const QByteArray& bytes)
{
    // Once the reader has refused, nothing more is buffered, since the connection is to be
    // dropped.
    if (!m_refused)
        m_buffer.append(bytes);
}

HandOffFrameReader::Status HandOffFrameReader::refuse(const QString& reason)
{
    m_refused = true;
    m_reason = reason;
    m_buffer.clear();
    return Status::Refused;
}

HandOffFrameReader::Status HandOffFrameReader::next(HandOffRequest* request)
{
    if (m_refused)
        return Status::Refused;
    if (!m_greeted) {
        // The greeting is compared on whatever prefix has arrived, so a wrong first byte is
        // refused at once instead of after the whole greeting.
        const qsizetype compared = qMin<qsizetype>(m_buffer.size(), kHandOffGreetingSize);
        if (QByteArrayView(m_buffer).first(compared) != QByteArrayView(kHandOffGreeting).first(compared))
            return refuse(QStringLiteral("wrong greeting"));
        if (m_buffer.size() < kHandOffGreetingSize)
            return Status::NeedMore;
        m_buffer.remove(0, kHandOffGreetingSize);
        m_greeted = true;
    }
    if (m_buffer.size() < 4)
        return Status::NeedMore;
    // The frame limit is checked only when a new frame starts to arrive, so reading exactly
    // kHandOffMaxFrames frames is not refused.
    if (m_frames >= kHandOffMaxFrames)
        return refuse(QStringLiteral("too many frames"));
    const quint32 command = readUInt32(m_buffer, 0);
    if (!isKnownCommand(command))
        return refuse(QStringLiteral("unknown command %1").arg(command));

    // Check each count as soon as it has arrived, so a hostile peer cannot
    // make the reader wait for (and buffer) gigabytes.
    if (m_buffer.size() < 8)
        return Status::NeedMore;
    const quint32 pathBytes = readUInt32(m_buffer, 4);
    if (pathBytes % 2 != 0 || pathBytes > 2 * quint32(kHandOffMaxPathUnits))
        return refuse(QStringLiteral("bad path length"));
    // The path count was capped at 8192 bytes just above, so this offset stays small; for the path
    // /a it is 8 + 4 = 12, and the frame ends at 12 + 4 + printerBytes.
    const qsizetype printerAt = 8 + qsizetype(pathBytes);
    if (m_buffer.size() < printerAt + 4)
        return Status::NeedMore;
    const quint32 printerBytes = readUInt32(m_buffer, printerAt);
    if (printerBytes % 2 != 0 || printerBytes > 2 * quint32(kHandOffMaxPrinterUnits))
        return refuse(QStringLiteral("bad printer length"));
    const qsizetype end = printerAt + 4 + qsizetype(printerBytes);
    if (m_buffer.size() < end)
        return Status::NeedMore;

    HandOffRequest decoded;
    decoded.command = HandOffCommand(command);
    decoded.path = readText(m_buffer, 8, pathBytes);
    decoded.printer = readText(m_buffer, printerAt + 4, printerBytes);
    // Removing the frame leaves any bytes of the next frame at the start of the buffer for the
    // next call.
    m_buffer.remove(0, end);
    if (!isAcceptableHandOff(decoded))
        return refuse(QStringLiteral("request not acceptable"));
    ++m_frames;
    *request = decoded;
    return Status::Frame;
}
