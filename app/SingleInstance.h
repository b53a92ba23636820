#pragma once

#include "HandOffFrame.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running program per user: the first start holds a lock file and
// listens on a local socket beside it; later starts hand their requests
// over that socket and end.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // "Panelora-915BAACE-99BE-428e-B2F0-122F068DC1B0" followed by the user id.
    static QString instanceName(uint userId);
    static QString instanceName();
    // The user's runtime folder, else the temporary root's base; empty when neither.
    static QString defaultFolder();
    // The socket's path in `folder`; the file name is shortened (never the
    // folder) to keep the path within 107 bytes. Empty when even that fails.
    static QString socketPath(const QString& folder, const QString& name);
    static constexpr int kMaxSocketPathBytes = 107;

    SingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock (a lock whose process is gone is taken over) and, when
    // it holds it, removes a stale socket and listens. False when another
    // live process holds the lock, or listening failed (see errorString).
    bool becomeFirst();
    bool isFirst() const { return m_server != nullptr; }
    // After a failed becomeFirst: whether a live process holds the lock.
    bool heldElsewhere() const { return m_heldElsewhere; }
    QString errorString() const { return m_error; }
    QString lockPath() const { return m_lockPath; }
    QString serverPath() const { return m_socketPath; }

    // Requests are queued until delivery is switched on (the first window
    // shows); from then on each arrives through requestReceived.
    void startDelivering();
    QList<HandOffRequest> takeQueued();

    // The first's side once it has decided to end: stops listening, drops
    // every connection (a frame not yet answered stays unanswered, so its
    // sender tries again) and lets the lock go, so that the next start
    // becomes first. Nothing is acknowledged from then on.
    void stopAccepting();

    // The second start's side: connects (retrying while the first is still
    // starting, up to `timeoutMs`), greets, sends each request and waits for
    // each acknowledgement. False with `error` set on any failure.
    static bool sendRequests(const QString& socketPath, const QList<HandOffRequest>& requests,
                             int timeoutMs, QString* error);

    enum class HandOff {
        Delivered,  // the first acknowledged every request
        StartHere,  // this start carries out `requests` itself (first now, or alone without a lock)
        Failed,     // `error` says why
    };
    // A later start's side, after becomeFirst found the lock held: hands the
    // requests over. What the first acknowledged is taken off `requests`.
    // A first that does not answer, or ends meanwhile, is tried again, and
    // as soon as its lock is free this start becomes first with the rest.
    // Failed once `timeoutMs` passed, or when the first refuses a request.
    HandOff handOver(QList<HandOffRequest>* requests, int timeoutMs, QString* error);

    // A peer silent this long is dropped.
    static constexpr int kPeerTimeoutMs = 5000;

signals:
    void requestReceived(const HandOffRequest& request);

private:
    void acceptConnection();
    void readFrom(QLocalSocket* socket);

    QString m_folder;
    QString m_lockPath;
    QString m_socketPath;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_delivering = false;
    bool m_heldElsewhere = false;
    QList<HandOffRequest> m_queued;
};
