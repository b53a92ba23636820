/*
 * Keeps one running program per user with a lock file and a local socket beside it. becomeFirst
 * takes the lock, clears any leftover socket and listens. acceptConnection greets each peer, reads
 * its frames through a per-connection HandOffFrameReader and answers each frame with an accepted
 * or refused code, queuing requests until startDelivering switches to emitting requestReceived. A
 * later start uses exchange, through sendRequests or handOver, to greet, send each frame and wait
 * for its four-byte answer, all under one deadline. stopAccepting ends the first's role by closing
 * the server and releasing the lock, so that a waiting handOver can become first.
 */
#include "SingleInstance.h"

#include "TemporaryRoot.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

// Held by a shared_ptr in the readyRead handler, so the reader keeps a partly received frame
// between readyRead calls and lives as long as that handler's connection.
struct Connection
{
    HandOffFrameReader reader;
};

} // namespace

// The user id is appended, so different users get different lock and socket names in a shared
// folder.
QString SingleInstance::instanceName(uint userId)
{
    return QStringLiteral("Panelora-915BAACE-99BE-428e-B2F0-122F068DC1B0") + QString::number(userId);
}

QString SingleInstance::instanceName()
{
    return instanceName(::getuid());
}

QString SingleInstance::defaultFolder()
{
    // Only an absolute XDG_RUNTIME_DIR is used; an unset or relative one falls back to the
    // temporary root's base.
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && runtime.startsWith(u'/'))
        return runtime;
    return TemporaryRoot::instance().base();
}

QString SingleInstance::socketPath(const QString& folder, const QString& name)
{
    const QByteArray folderBytes = QFile::encodeName(folder) + '/';
    const QByteArray nameBytes = QFile::encodeName(name);
    // Example: folder "/run/user/1000" is 15 bytes with its slash, so room is 107 - 15 = 92; a
    // name of up to 92 bytes is kept whole. A longer name keeps its first 92 - 8 - 1 = 83 bytes,
    // then "-" and 8 hex digits of its SHA-1, which is exactly 92 bytes.
    const qsizetype room = kMaxSocketPathBytes - folderBytes.size();
    if (nameBytes.size() <= room)
        return folder + u'/' + name;
    // Keep what fits of the name and make it unique again with a digest of the whole.
    const QByteArray digest = QCryptographicHash::hash(nameBytes, QCryptographicHash::Sha1).toHex().left(8);
    // Less room than the 8-digit digest gives an empty path, which makes becomeFirst fail; when no
    // byte of the name fits beside the dash, the digest alone is the file name.
    if (room < digest.size())
        return {};
    const QByteArray kept = nameBytes.left(room - digest.size() - 1);
    const QByteArray shortName = kept.isEmpty() ? digest : kept + '-' + digest;
    return QFile::decodeName(folderBytes + shortName);
}

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), m_folder(folder)
{
    // With an empty folder both paths stay empty, and becomeFirst reports that there is no private
    // folder.
    if (!folder.isEmpty()) {
        m_lockPath = folder + u'/' + name + QStringLiteral(".lock");
        m_socketPath = socketPath(folder, name);
    }
}

SingleInstance::~SingleInstance()
{
    // The lock is released when m_lock is destroyed with the object.
    if (m_server)
        m_server->close();
}

bool SingleInstance::becomeFirst()
{
    // Calling it again while already first keeps the existing server and lock.
    if (m_server)
        return true;
    m_heldElsewhere = false;
    if (m_lockPath.isEmpty() || m_socketPath.isEmpty()) {
        m_error = QStringLiteral("no private folder for the instance lock");
        return false;
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Never stale by age: only a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // Only LockFailedError means a live holder; any other error, such as an uncreatable lock
        // file, leaves m_heldElsewhere false, and handOver then starts here without the lock.
        m_heldElsewhere = m_lock->error() == QLockFile::LockFailedError;
        m_error = m_lock->error() == QLockFile::LockFailedError
            ? QStringLiteral("another instance holds %1").arg(m_lockPath)
            : QStringLiteral("cannot create %1").arg(m_lockPath);
        m_lock.reset();
        return false;
    }
    // Holding the lock, any socket file left there is a dead process's.
    QLocalServer::removeServer(m_socketPath);
    auto* server = new QLocalServer(this);
    // UserAccessOption restricts the socket to the current user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // On failure the lock is given back too, so that another start can try to become first.
    if (!server->listen(m_socketPath)) {
        m_error = server->errorString();
        delete server;
        m_lock->unlock();
        m_lock.reset();
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::stopAccepting()
{
    if (!m_server)
        return;
    // Answers already given still go out; frames not yet read never get one.
    const QList<QLocalSocket*> peers = m_server->findChildren<QLocalSocket*>();
    m_server->close();
    for (QLocalSocket* peer : peers) {
        peer->flush();
        peer->abort();
    }
    // Later: this may run inside one of its sockets' handlers.
    m_server->deleteLater();
    m_server = nullptr;
    // Releasing the lock here is what lets a retrying handOver's becomeFirst succeed.
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

void SingleInstance::startDelivering()
{
    m_delivering = true;
    // The queue is emptied before emitting, so queued requests go out once, in arrival order, and
    // a later takeQueued finds nothing.
    const QList<HandOffRequest> queued = std::exchange(m_queued, {});
    for (const HandOffRequest& request : queued)
        emit requestReceived(request);
}

QList<HandOffRequest> SingleInstance::takeQueued()
{
    // For a caller that handles the backlog itself; delivery stays off, so later requests keep
    // queuing.
    return std::exchange(m_queued, {});
}

void SingleInstance::acceptConnection()
{
    // Each peer gets a single-shot idle timer, a child of its socket, restarted by the greeting
    // and each read; kPeerTimeoutMs (5000 ms) of silence aborts the socket, and its disconnection
    // deletes the socket with its timer.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(kPeerTimeoutMs);
        connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, connection, idle] {
            // After stopAccepting, bytes still arriving are ignored and get no answer.
            if (!m_server)
                return;
            idle->start();
            connection->reader.append(socket->readAll());
            // Drains every complete frame of this read; NeedMore waits for the next readyRead.
            for (;;) {
                HandOffRequest request;
                const auto status = connection->reader.next(&request);
                if (status == HandOffFrameReader::Status::NeedMore)
                    return;
                // A refused frame ends the connection, so frames behind it in the buffer are never
                // answered.
                if (status == HandOffFrameReader::Status::Refused) {
                    socket->write(encodeHandOffAnswer(kHandOffRefused));
                    socket->flush();
                    socket->disconnectFromServer();
                    return;
                }
                if (m_delivering)
                    emit requestReceived(request);
                else
                    m_queued.append(request);
                // The acceptance is written only after the request was emitted or queued, so the
                // sender counts just requests this side already holds.
                socket->write(encodeHandOffAnswer(kHandOffAccepted));
            }
        });
        socket->write(kHandOffGreeting, kHandOffGreetingSize);
        idle->start();
    }
}

namespace {

// NoServer only when connecting failed; Unanswered when a connected first gives no greeting,
// cannot take a frame or gives no answer; Refused when an answer is not kHandOffAccepted.
enum class Exchange { Done, NoServer, Unanswered, Refused };

// One connection to the first: greet, then each request and its answer.
// `acknowledged` counts the requests the first accepted.
Exchange exchange(const QString& socketPath, const QList<HandOffRequest>& requests, const QDeadlineTimer& deadline,
                  qsizetype* acknowledged, QString* error)
{
    *acknowledged = 0;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // Every wait takes the remaining time of the one deadline, floored at 1 ms, so an expired
    // deadline gives a short wait and never the -1 that Qt's waits take as no limit.
    if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
        *error = socket.errorString();
        return Exchange::NoServer;
    }
    // Loops because a read may bring fewer bytes than asked; bytes already buffered are taken
    // without waiting, and an empty result means the deadline ran out first.
    auto readExactly = [&](qsizetype size) -> QByteArray {
        QByteArray bytes;
        while (bytes.size() < size) {
            if (socket.bytesAvailable() == 0
                && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                return {};
            bytes.append(socket.read(size - bytes.size()));
        }
        return bytes;
    };
    socket.write(kHandOffGreeting, kHandOffGreetingSize);
    if (readExactly(kHandOffGreetingSize) != QByteArray(kHandOffGreeting)) {
        *error = QStringLiteral("the running instance did not greet");
        return Exchange::Unanswered;
    }
    for (const HandOffRequest& request : requests) {
        socket.write(encodeHandOffFrame(request));
        // waitForBytesWritten can report false when everything is already written, so only bytes
        // still pending count as a failure.
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))) && socket.bytesToWrite() > 0) {
            *error = socket.errorString();
            return Exchange::Unanswered;
        }
        // Each answer is one little-endian 32-bit code.
        const QByteArray answer = readExactly(4);
        if (answer.size() != 4) {
            *error = QStringLiteral("the running instance did not answer");
            return Exchange::Unanswered;
        }
        if (qFromLittleEndian<quint32>(answer.constData()) != kHandOffAccepted) {
            *error = QStringLiteral("the running instance refused the request");
            return Exchange::Refused;
        }
        // Counts only the leading run of accepted requests; the first non-accepted answer returns
        // before this.
        ++*acknowledged;
    }
    socket.disconnectFromServer();
    return Exchange::Done;
}

} // namespace

// Retries only NoServer, every 20 ms until the deadline; each retry sends the whole list again,
// because nothing was acknowledged on a connection that never opened.
bool SingleInstance::sendRequests(const QString& socketPath, const QList<HandOffRequest>& requests,
                                  int timeoutMs, QString* error)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        qsizetype acknowledged = 0;
        const Exchange outcome = exchange(socketPath, requests, deadline, &acknowledged, error);
        if (outcome == Exchange::Done)
            return true;
        if (outcome != Exchange::NoServer || deadline.hasExpired())
            return false;
        // The first instance may hold the lock but not listen yet.
        QThread::msleep(20);
    }
}

SingleInstance::HandOff SingleInstance::handOver(QList<HandOffRequest>* requests, int timeoutMs, QString* error)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        qsizetype acknowledged = 0;
        const Exchange outcome = exchange(m_socketPath, *requests, deadline, &acknowledged, error);
        // Example: of three requests, the first accepts two and goes silent; requests is left with
        // one, which the next attempt, or this start as first, carries out.
        requests->remove(0, acknowledged);
        if (outcome == Exchange::Done)
            return HandOff::Delivered;
        // A refusal is not retried.
        if (outcome == Exchange::Refused)
            return HandOff::Failed;
        // Not listening (yet, or any more), or gone silent: a first that has
        // ended lets its lock go.
        if (becomeFirst() || !m_heldElsewhere)
            return HandOff::StartHere;
        if (deadline.hasExpired())
            return HandOff::Failed;
        QThread::msleep(20);
    }
}
