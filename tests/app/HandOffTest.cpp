/*
 * Tests the single-instance hand-off, in which a later start of the program passes its open and
 * print requests to the running one instead of starting again. HandOffFrameReader decodes what
 * each side sends: a greeting, then little-endian frames. Once it refuses input, it keeps refusing
 * for the rest of the connection. SingleInstance takes a lock and a socket in a runtime folder
 * under a name built from a user id, queues what peers send, and emits requestReceived only after
 * startDelivering. Where the main thread serves a socket, blocking calls run on another thread or
 * in a child process while spinUntil keeps the event loop turning.
 */
#include "CommandLine.h"
#include "HandOffFrame.h"
#include "SingleInstance.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <memory>

namespace {

QByteArray greeted(const QByteArray& frames)
{
    // The reader expects the greeting before any frame, so the refusal cases put it in front to
    // reach the frame checks behind it.
    return QByteArray(kHandOffGreeting) + frames;
}

QByteArray rawFrame(quint32 command, const QByteArray& pathBytes, quint32 pathCount, const QByteArray& printerBytes = {},
                    quint32 printerCount = 0)
{
    // Builds a frame by hand so that a count need not match the bytes after it. The command comes
    // first, then each count as a little-endian quint32 of bytes, each followed by its bytes. The
    // count buffer is overwritten for the printer only after its path copy was appended.
    QByteArray out(4, '\0');
    qToLittleEndian(command, out.data());
    QByteArray count(4, '\0');
    qToLittleEndian(pathCount, count.data());
    out += count + pathBytes;
    qToLittleEndian(printerCount, count.data());
    out += count + printerBytes;
    return out;
}

// Runs the event loop until `done` holds or 20 s pass.
template <typename Predicate>
bool spinUntil(Predicate done)
{
    // Polls in slices of at most 20 ms. The final call to done() decides the result, so a
    // condition met right at the deadline still counts.
    const QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(HandOffFrame, RoundTripsEveryCommandEvenWhenBytesArriveOneAtATime)
{
    // The last path is exactly kHandOffMaxPathUnits UTF-16 units long, the largest accepted. The
    // others cover each command, non-ASCII text and spaces.
    const QList<HandOffRequest> requests = {
        {HandOffCommand::BringForward, {}, {}},
        {HandOffCommand::Open, QStringLiteral("/home/ana/Comics/Été – 夏.comicdoc"), {}},
        {HandOffCommand::Print, QStringLiteral("/tmp/a b.comicdoc"), {}},
        {HandOffCommand::PrintTo, QStringLiteral("/tmp/x.comicdoc"), QStringLiteral("Laser 2nd floor")},
        {HandOffCommand::Open, u'/' + QString(kHandOffMaxPathUnits - 1, u'p'), {}},
    };
    QByteArray stream(kHandOffGreeting);
    for (const HandOffRequest& request : requests)
        stream += encodeHandOffFrame(request);

    HandOffFrameReader reader;
    QList<HandOffRequest> decoded;
    // One byte per append makes the reader keep partial greetings and frames between calls. The
    // inner loop drains every frame a byte completes, and a refusal on any byte stops the test at
    // once.
    for (const char byte : stream) {
        reader.append(QByteArray(1, byte));
        HandOffRequest request;
        while (reader.next(&request) == HandOffFrameReader::Status::Frame)
            decoded.append(request);
        ASSERT_FALSE(reader.refused()) << reader.reason().toStdString();
    }
    EXPECT_EQ(decoded, requests);
}

TEST(HandOffFrame, FrameLayoutIsCommandThenCountedUtf16LittleEndian)
{
    const QByteArray frame = encodeHandOffFrame({HandOffCommand::PrintTo, QStringLiteral("/a"), QStringLiteral("P")});
    // The path "/a" is two UTF-16 units, so its count is 4 bytes, followed by each unit
    // little-endian. The printer "P" gives a count of 2.
    EXPECT_EQ(frame.toHex(), QByteArray("24430000" "04000000" "2f006100" "02000000" "5000"));
}

TEST(HandOffFrame, RefusesHostileOrMeaninglessInput)
{
    // A valid two-unit path in UTF-16LE, reused by the raw frames whose other parts are wrong.
    const QByteArray path = QByteArray("/\0a\0", 4);
    struct Case { const char* name; QByteArray bytes; };
    // Counts are in bytes while the limits are in UTF-16 units, so 2 * limit + 2 bytes is one unit
    // over, and an odd count cannot hold whole units. The encoded cases are well formed but
    // meaningless: a relative or empty path, a printer with the wrong command or none for
    // print-to, a path with bring-forward, and a NUL unit.
    const Case cases[] = {
        {"wrong greeting", QByteArray("Panelora-AreYouMX") + rawFrame(17186, path, 4)},
        {"greeting's start already wrong", QByteArray("Pan-")},
        {"unknown command", greeted(rawFrame(17189, path, 4))},
        {"odd path count", greeted(rawFrame(17186, path + 'x', 5))},
        {"path count too large", greeted(rawFrame(17186, {}, 2 * kHandOffMaxPathUnits + 2))},
        {"printer count too large", greeted(rawFrame(17188, path, 4, {}, 2 * kHandOffMaxPrinterUnits + 2))},
        {"relative path", greeted(encodeHandOffFrame({HandOffCommand::Open, QStringLiteral("a.comicdoc"), {}}))},
        {"empty path to open", greeted(encodeHandOffFrame({HandOffCommand::Open, {}, {}}))},
        {"printer without print-to", greeted(encodeHandOffFrame({HandOffCommand::Print, QStringLiteral("/a"), QStringLiteral("P")}))},
        {"print-to without printer", greeted(encodeHandOffFrame({HandOffCommand::PrintTo, QStringLiteral("/a"), {}}))},
        {"bring forward with a path", greeted(encodeHandOffFrame({HandOffCommand::BringForward, QStringLiteral("/a"), {}}))},
        {"NUL inside the path", greeted(rawFrame(17186, QByteArray("/\0\0\0", 4), 4))},
    };
    // Each case gets a fresh reader. After the refusal even a valid bring-forward frame is
    // refused, so a refusal lasts for the whole connection.
    for (const Case& c : cases) {
        HandOffFrameReader reader;
        reader.append(c.bytes);
        HandOffRequest request;
        EXPECT_EQ(reader.next(&request), HandOffFrameReader::Status::Refused) << c.name;
        reader.append(encodeHandOffFrame({HandOffCommand::BringForward, {}, {}}));
        EXPECT_EQ(reader.next(&request), HandOffFrameReader::Status::Refused) << c.name << " stays refused";
    }
}

TEST(HandOffFrame, AConnectionCarriesAtMost64Frames)
{
    QByteArray stream(kHandOffGreeting);
    // Writes kHandOffMaxFrames + 1 default frames. The reader yields exactly the maximum and
    // refuses the extra one.
    for (int i = 0; i <= kHandOffMaxFrames; ++i)
        stream += encodeHandOffFrame({});
    HandOffFrameReader reader;
    reader.append(stream);
    HandOffRequest request;
    int frames = 0;
    while (reader.next(&request) == HandOffFrameReader::Status::Frame)
        ++frames;
    EXPECT_EQ(frames, kHandOffMaxFrames);
    EXPECT_TRUE(reader.refused());
}

TEST(SingleInstanceNames, SocketPathStaysWithin107BytesInItsFolder)
{
    // The expected name is a fixed prefix with the user id appended, so different users get
    // different sockets.
    const QString name = SingleInstance::instanceName(1000);
    EXPECT_EQ(name, QStringLiteral("Panelora-915BAACE-99BE-428e-B2F0-122F068DC1B01000"));
    EXPECT_EQ(SingleInstance::socketPath(QStringLiteral("/run/user/1000"), name), "/run/user/1000/" + name);

    // The 71-byte folder, a slash and the 49-character name make 121 bytes, over
    // kMaxSocketPathBytes. socketPath must therefore shorten the file name, keep the folder, and
    // still keep two users apart.
    const QString deep = u'/' + QString(70, u'd');
    const QString shortened = SingleInstance::socketPath(deep, name);
    EXPECT_LE(QFile::encodeName(shortened).size(), SingleInstance::kMaxSocketPathBytes);
    EXPECT_EQ(QFileInfo(shortened).path(), deep);
    EXPECT_NE(shortened, SingleInstance::socketPath(deep, SingleInstance::instanceName(1001)))
        << "two users' names must not collapse into one";

    // With a 105-byte folder the call returns an empty path rather than one over the limit.
    EXPECT_TRUE(SingleInstance::socketPath(u'/' + QString(104, u'd'), name).isEmpty());
}

TEST(SingleInstance, SecondEndpointHandsOverAndFirstQueuesUntilItDelivers)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("instance"));
    const QString name = SingleInstance::instanceName(4242);
    SingleInstance first(folder, name);
    ASSERT_TRUE(first.becomeFirst()) << first.errorString().toStdString();

    // On the same folder and name the second finds the lock taken by first, so it cannot become
    // first and reports the instance as held elsewhere.
    SingleInstance second(folder, name);
    EXPECT_FALSE(second.becomeFirst());
    EXPECT_TRUE(second.heldElsewhere());

    const QList<HandOffRequest> requests = {
        {HandOffCommand::Open, QStringLiteral("/tmp/one.comicdoc"), {}},
        {HandOffCommand::PrintTo, QStringLiteral("/tmp/two.comicdoc"), QStringLiteral("Office")},
    };
    QList<HandOffRequest> delivered;
    QObject::connect(&first, &SingleInstance::requestReceived,
                     [&](const HandOffRequest& request) { delivered.append(request); });

    // sendRequests blocks until its requests are answered. It therefore runs on another thread
    // while this one spins the event loop that lets first accept and answer them.
    auto sent = std::async(std::launch::async, [&] {
        QString error;
        const bool ok = SingleInstance::sendRequests(second.serverPath(), requests, 10000, &error);
        return std::make_pair(ok, error);
    });
    ASSERT_TRUE(spinUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const auto [ok, error] = sent.get();
    EXPECT_TRUE(ok) << error.toStdString();
    // sendRequests succeeded although nothing was emitted: first acknowledges and queues requests
    // until startDelivering is called.
    EXPECT_TRUE(delivered.isEmpty()) << "nothing is delivered before the first window shows";

    // startDelivering emits the queued requests in order before it returns, so no spinning is
    // needed before the check.
    first.startDelivering();
    EXPECT_EQ(delivered, requests);
}

TEST(SingleInstance, RefusedPeerGetsARefusalAndIsDropped)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("instance"));
    SingleInstance first(folder, SingleInstance::instanceName(4243));
    ASSERT_TRUE(first.becomeFirst());

    // A bare socket plays a second start that sends a relative path. First answers with its own
    // greeting and a refusal, then closes the connection.
    QLocalSocket peer;
    peer.connectToServer(first.serverPath());
    ASSERT_TRUE(spinUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }));
    peer.write(greeted(encodeHandOffFrame({HandOffCommand::Open, QStringLiteral("relative.comicdoc"), {}})));
    QByteArray answer;
    ASSERT_TRUE(spinUntil([&] {
        answer += peer.readAll();
        return peer.state() == QLocalSocket::UnconnectedState;
    }));
    // Bytes that arrived together with the disconnect are read after the loop, so the answer is
    // complete.
    answer += peer.readAll();
    EXPECT_EQ(answer, QByteArray(kHandOffGreeting) + encodeHandOffAnswer(kHandOffRefused));
    // The refused frame never reaches the queue.
    EXPECT_TRUE(first.takeQueued().isEmpty());
}

// A first that has decided to end answers nothing more, even on a
// connection it already greeted, and its lock is free for the next start.
TEST(SingleInstance, AFirstThatStopsAcceptingAcknowledgesNothingMoreAndLetsTheLockGo)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("instance"));
    const QString name = SingleInstance::instanceName(4245);
    SingleInstance first(folder, name);
    ASSERT_TRUE(first.becomeFirst());
    first.startDelivering();
    QList<HandOffRequest> delivered;
    QObject::connect(&first, &SingleInstance::requestReceived,
                     [&](const HandOffRequest& request) { delivered.append(request); });

    QLocalSocket peer;
    peer.connectToServer(first.serverPath());
    QByteArray answer;
    // First greets a connection once it accepts it, so waiting for a greeting's worth of bytes
    // shows the connection is live before stopping.
    ASSERT_TRUE(spinUntil([&] {
        answer += peer.readAll();
        return answer.size() >= kHandOffGreetingSize;
    }));

    // After stopAccepting the instance is no longer first. The frame written next is neither
    // delivered nor answered, and the connection is closed.
    first.stopAccepting();
    EXPECT_FALSE(first.isFirst());
    peer.write(greeted(encodeHandOffFrame({HandOffCommand::Print, QStringLiteral("/tmp/late.comicdoc"), {}})));
    EXPECT_TRUE(spinUntil([&] {
        answer += peer.readAll();
        return peer.state() == QLocalSocket::UnconnectedState;
    }));
    answer += peer.readAll();
    EXPECT_EQ(answer, QByteArray(kHandOffGreeting)) << "no answer after the greeting";
    EXPECT_TRUE(delivered.isEmpty());

    // A new SingleInstance on the same folder and name takes the lock at once, so stopAccepting
    // released it.
    SingleInstance next(folder, name);
    EXPECT_TRUE(next.becomeFirst()) << next.errorString().toStdString();
}

// The later start's side of the same moment, against a first the test plays
// by hand: it reads the frames, acknowledges `acknowledged` of them and then
// ends without answering the rest.
TEST(SingleInstance, AHandOverTheFirstLeavesUnansweredBecomesFirstWithWhatWasNotTaken)
{
    const QList<HandOffRequest> requests = {
        {HandOffCommand::Print, QStringLiteral("/tmp/one.comicdoc"), {}},
        {HandOffCommand::Print, QStringLiteral("/tmp/two.comicdoc"), {}},
    };
    for (qsizetype acknowledged : {0, 1}) {
        SCOPED_TRACE(acknowledged);
        const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("instance"));
        const QString name = SingleInstance::instanceName(4246);
        // The lock file (the name plus ".lock" in the folder) and the socketPath are made by hand
        // at the paths SingleInstance uses, so the instance under test finds them held.
        auto lock = std::make_unique<QLockFile>(folder + u'/' + name + QStringLiteral(".lock"));
        ASSERT_TRUE(lock->tryLock(0));
        auto server = std::make_unique<QLocalServer>();
        ASSERT_TRUE(server->listen(SingleInstance::socketPath(folder, name)));

        // A thread Qt knows: becoming first there listens.
        bool held = false;
        // Failed as the starting value makes the check fail if the thread never assigns it. These
        // variables are captured by reference and read only after wait has joined the thread.
        auto outcome = SingleInstance::HandOff::Failed;
        QList<HandOffRequest> rest = requests;
        bool first = false;
        std::unique_ptr<QThread> second(QThread::create([&] {
            SingleInstance instance(folder, name);
            QString error;
            held = !instance.becomeFirst() && instance.heldElsewhere();
            // The checks below expect handOver to leave in rest only the requests not
            // acknowledged, and, once the peer is gone, to report StartHere with the instance now
            // first.
            outcome = instance.handOver(&rest, 60000, &error);
            first = instance.isFirst();
        }));
        second->start();

        ASSERT_TRUE(server->waitForNewConnection(60000));
        QLocalSocket* peer = server->nextPendingConnection();
        ASSERT_NE(peer, nullptr);
        peer->write(kHandOffGreeting, kHandOffGreetingSize);
        HandOffFrameReader reader;
        // Reads acknowledged + 1 frames and answers only the first acknowledged of them. With 0,
        // the first frame goes unanswered and both requests remain. With 1, the second is read but
        // unanswered and only it remains.
        for (qsizetype i = 0; i <= acknowledged; ++i) {
            HandOffRequest request;
            // The reader is fed from the socket until a whole frame is available. The stream
            // starts with the second's greeting, which the reader consumes before any frame.
            while (reader.next(&request) == HandOffFrameReader::Status::NeedMore) {
                ASSERT_TRUE(peer->waitForReadyRead(60000));
                reader.append(peer->readAll());
            }
            EXPECT_EQ(request, requests[i]);
            if (i < acknowledged) {
                peer->write(encodeHandOffAnswer(kHandOffAccepted));
                ASSERT_TRUE(peer->waitForBytesWritten(60000));
            }
        }
        // Decided to end: the frame just read is never answered.
        server.reset();
        // With the server gone and the lock released, the waiting instance can take both the lock
        // and the socket path.
        lock.reset();

        ASSERT_TRUE(second->wait(QDeadlineTimer(60000)));
        EXPECT_TRUE(held);
        EXPECT_EQ(outcome, SingleInstance::HandOff::StartHere);
        EXPECT_TRUE(first);
        EXPECT_EQ(rest, requests.mid(acknowledged));
    }
}

TEST(SingleInstance, LockOfADeadProcessAndItsSocketAreTakenOver)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("instance"));
    const QString name = SingleInstance::instanceName(4244);
    // A child that exits at once and is reaped leaves a process id with no living process, which
    // the lock file then names.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    {
        QFile lock(folder + u'/' + name + QStringLiteral(".lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        // The lock is written as lines of process id, a program name and this host's name, so it
        // reads as left on this machine by a process that no longer runs.
        lock.write(QByteArray::number(child) + "\npanelora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        QFile socket(SingleInstance::socketPath(folder, name));
        // An empty regular file stands where the socket would be. Leaving the block closes both
        // files before becomeFirst.
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    }
    SingleInstance first(folder, name);
    // becomeFirst has to take over the stale lock and the leftover file to listen there.
    EXPECT_TRUE(first.becomeFirst()) << first.errorString().toStdString();
}

TEST(SingleInstance, ARealSecondStartHandsOverAnAbsolutePathAndItsPrinter)
{
    const QString runtime = TestEnvironment::makeTempFolder(QStringLiteral("runtime"));
    const QString work = TestEnvironment::makeTempFolder(QStringLiteral("cwd"));
    // Named for the real user id, as the started program must also do for its hand-off to reach
    // first in the folder given by XDG_RUNTIME_DIR.
    SingleInstance first(runtime, SingleInstance::instanceName(::getuid()));
    ASSERT_TRUE(first.becomeFirst());
    QList<HandOffRequest> delivered;
    first.startDelivering();
    QObject::connect(&first, &SingleInstance::requestReceived,
                     [&](const HandOffRequest& request) { delivered.append(request); });

    auto run = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work);
        process.start(QStringLiteral(PANELORA_PROGRAM), arguments);
        // spinUntil, unlike waitForFinished, keeps the event loop running, so first can accept and
        // answer the child's hand-off while the test waits. A crash is reported as -1.
        spinUntil([&] { return process.state() == QProcess::NotRunning; });
        return std::make_pair(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                              QString::fromLocal8Bit(process.readAllStandardError()));
    };

    // Relative paths are made absolute against the child's working directory and cleaned, so
    // "sub/../a.comicdoc" arrives as work/a.comicdoc. The printer goes with each file.
    auto [status, errors] = run({QStringLiteral("--print-to"), QStringLiteral("Office Laser"),
                                 QStringLiteral("sub/../a.comicdoc"), QStringLiteral("b.comicdoc")});
    EXPECT_EQ(status, 0) << errors.toStdString();
    const QList<HandOffRequest> expected = {
        {HandOffCommand::PrintTo, work + QStringLiteral("/a.comicdoc"), QStringLiteral("Office Laser")},
        {HandOffCommand::PrintTo, work + QStringLiteral("/b.comicdoc"), QStringLiteral("Office Laser")},
    };
    EXPECT_EQ(delivered, expected);

    delivered.clear();
    // With no arguments, one default request arrives.
    std::tie(status, errors) = run({});
    EXPECT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(delivered, QList<HandOffRequest>{HandOffRequest{}}) << "without a file the first is only brought forward";

    delivered.clear();
    // An unknown option gives exit status 2 and names the option on standard error, with nothing
    // sent.
    std::tie(status, errors) = run({QStringLiteral("--frobnicate"), QStringLiteral("a.comicdoc")});
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("frobnicate")));
    EXPECT_TRUE(delivered.isEmpty()) << "an unknown option is refused before any hand-off";
}

TEST(CommandLineParsing, CaseTable)
{
    using O = CommandLine::Outcome;
    using C = HandOffCommand;
    // A fixed working directory against which relative arguments resolve. "../c.COMICDOC" climbs
    // out of it and keeps the case of its suffix.
    const QString cwd = QStringLiteral("/home/ana/work");
    struct Case
    {
        QStringList arguments;
        O outcome;
        QList<HandOffRequest> requests;
    };
    // --print-to takes the next argument or its =value as the printer, and "--" makes what follows
    // a file even if it starts with a dash. Refused are unknown options, print options without a
    // file or without a printer, both print options together, and an empty argument.
    const Case cases[] = {
        {{}, O::Run, {}},
        {{"a.comicdoc", "/abs/b.comicdoc", "../c.COMICDOC"}, O::Run,
         {{C::Open, "/home/ana/work/a.comicdoc", {}}, {C::Open, "/abs/b.comicdoc", {}}, {C::Open, "/home/ana/c.COMICDOC", {}}}},
        {{"--print", "a.comicdoc", "b.comicdoc"}, O::Run,
         {{C::Print, "/home/ana/work/a.comicdoc", {}}, {C::Print, "/home/ana/work/b.comicdoc", {}}}},
        {{"--print-to", "Laser", "a.comicdoc"}, O::Run, {{C::PrintTo, "/home/ana/work/a.comicdoc", "Laser"}}},
        {{"--print-to=Laser", "a.comicdoc"}, O::Run, {{C::PrintTo, "/home/ana/work/a.comicdoc", "Laser"}}},
        {{"--", "--odd name.comicdoc"}, O::Run, {{C::Open, "/home/ana/work/--odd name.comicdoc", {}}}},
        {{"--version"}, O::ShowText, {}},
        {{"--help"}, O::ShowText, {}},
        {{"-h"}, O::ShowText, {}},
        {{"--unknown", "a.comicdoc"}, O::Refused, {}},
        {{"-x"}, O::Refused, {}},
        {{"--print"}, O::Refused, {}},
        {{"--print-to", "Laser"}, O::Refused, {}},
        {{"--print-to"}, O::Refused, {}},
        {{"--print", "--print-to", "Laser", "a.comicdoc"}, O::Refused, {}},
        {{""}, O::Refused, {}},
    };
    for (const Case& c : cases) {
        // The program name is put first because parse takes the whole argument list, first element
        // included.
        const CommandLine line = CommandLine::parse(QStringList{"panelora"} + c.arguments, cwd);
        const std::string name = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.outcome, c.outcome) << name;
        EXPECT_EQ(line.requests, c.requests) << name;
        // Outcomes other than Run must carry text to show.
        if (c.outcome != O::Run) {
            EXPECT_FALSE(line.text.isEmpty()) << name;
        }
    }
    // printsOnly holds for --print with files but not for plain opens, and --exit-when-shown sets
    // its own flag.
    EXPECT_TRUE(CommandLine::parse({"panelora", "--version"}, cwd).text.startsWith("Panelora "));
    EXPECT_TRUE(CommandLine::parse({"panelora", "--print", "a.comicdoc"}, cwd).printsOnly());
    EXPECT_FALSE(CommandLine::parse({"panelora", "a.comicdoc"}, cwd).printsOnly());
    EXPECT_TRUE(CommandLine::parse({"panelora", "--exit-when-shown"}, cwd).exitWhenShown);
}

TEST(SingleInstance, ASecondStartGivesUpOnAFirstThatHoldsTheLockButNeverAnswers)
{
    const QString runtime = TestEnvironment::makeTempFolder(QStringLiteral("runtime"));
    // The lock is held by this test with no server behind it, so the started program finds a first
    // that never answers.
    QLockFile held(runtime + u'/' + SingleInstance::instanceName(::getuid()) + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PANELORA_PROGRAM), {QStringLiteral("/tmp/a.comicdoc")});
    // Nothing here serves a socket, so blocking in waitForFinished is fine. The program gives up
    // with exit code 1 and the message, and leaves the lock held.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError())
                    .contains(QStringLiteral("Panelora is already running but does not respond")));
    EXPECT_TRUE(held.isLocked()) << "it never takes over a live process's lock";
}
