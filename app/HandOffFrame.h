#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a second start of the program asks the running one to do.
enum class HandOffCommand : quint32 {
    BringForward = 0,
    Open = 17186,
    Print = 17187,
    PrintTo = 17188,
};

struct HandOffRequest
{
    HandOffCommand command = HandOffCommand::BringForward;
    QString path;     // absolute; empty only for BringForward
    QString printer;  // only for PrintTo

    bool operator==(const HandOffRequest&) const = default;
};

// Both ends open a connection with this greeting (its ASCII bytes, no terminator).
inline constexpr char kHandOffGreeting[] = "Panelora-AreYouMe";
inline constexpr int kHandOffGreetingSize = sizeof(kHandOffGreeting) - 1;

// Limits a peer cannot exceed.
inline constexpr int kHandOffMaxPathUnits = 4096;
inline constexpr int kHandOffMaxPrinterUnits = 256;
inline constexpr int kHandOffMaxFrames = 64;

// The receiver's answer to each frame: one little-endian uint32.
inline constexpr quint32 kHandOffAccepted = 1;
inline constexpr quint32 kHandOffRefused = 0;

// One frame: command (uint32), then path and printer, each as a uint32 byte
// count followed by UTF-16LE; all integers little-endian.
QByteArray encodeHandOffFrame(const HandOffRequest& request);
QByteArray encodeHandOffAnswer(quint32 answer);

// Whether a decoded request may be carried out (known command, absolute path,
// a printer only where one belongs).
bool isAcceptableHandOff(const HandOffRequest& request);

// Reads the greeting and then frames from bytes as they arrive. Once it
// refuses, it stays refused: the connection is to be dropped.
class HandOffFrameReader
{
public:
    enum class Status { NeedMore, Frame, Refused };

    void append(const QByteArray& bytes);
    // Consumes the greeting when due and at most one frame.
    Status next(HandOffRequest* request);

    bool greeted() const { return m_greeted; }
    bool refused() const { return m_refused; }
    QString reason() const { return m_reason; }
    int framesRead() const { return m_frames; }

private:
    Status refuse(const QString& reason);

    QByteArray m_buffer;
    bool m_greeted = false;
    bool m_refused = false;
    int m_frames = 0;
    QString m_reason;
};
