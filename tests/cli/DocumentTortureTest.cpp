// Damaged copies of the sample comic's document run through panelora-cli as
// a user would: info, render and resave. Every run ends by itself within ten
// seconds with status 0 or 1 (never a signal, never a sanitizer's abort), a
// failure says why on stderr, and a document that resave wrote opens.
//
// The mutants are a fixed list of 61, three or four runs each (about 200
// runs). Under the sanitizer build a run costs about a second: the four
// families are four tests, so that CTest runs them side by side, and the
// whole takes under two minutes on two cores.

#include "CliTestSupport.h"
#include "DocumentMutants.h"

#include "SampleComic.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

constexpr int kRunLimitMs = 10000;

// Sanitizer reports end the program with a signal, whatever the caller's
// options said, so that they cannot pass for the status 1 of a refused file.
QProcessEnvironment strictEnvironment(const QString& home)
{
    QProcessEnvironment environment = isolatedEnvironment(home);
    const auto append = [&](const QString& name, const QString& options) {
        const QString before = environment.value(name);
        environment.insert(name, before.isEmpty() ? options : before + u':' + options);
    };
    append(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("abort_on_error=1"));
    append(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("halt_on_error=1:abort_on_error=1"));
    return environment;
}

QString describe(const CliRun& run)
{
    if (!run.finished)
        return QStringLiteral("did not end within %1 s and was killed").arg(kRunLimitMs / 1000);
    if (run.crashed)
        return QStringLiteral("ended by a signal:\n") + QString::fromUtf8(run.err.right(4000));
    return QStringLiteral("status %1:\n").arg(run.status) + QString::fromUtf8(run.err.right(4000));
}

class DocumentTorture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QString package = TestEnvironment::makeTempFolder(QStringLiteral("sample")) + QStringLiteral("/package");
        ASSERT_TRUE(SampleComic::writePackage(package));
        s_mutants = new DocumentMutants(package);
        ASSERT_FALSE(s_mutants->original().isEmpty());
    }
    static void TearDownTestSuite()
    {
        delete s_mutants;
        s_mutants = nullptr;
    }

    void SetUp() override
    {
        place = TestEnvironment::makeTempFolder(QStringLiteral("torture"));
        environment = strictEnvironment(place);
    }

    // A run that ended by itself with status 0 or 1, a failure explained.
    CliRun run(const QStringList& arguments)
    {
        const CliRun result = runCli(arguments, environment, kRunLimitMs);
        const bool ended = result.finished && !result.crashed && (result.status == 0 || result.status == 1);
        EXPECT_TRUE(ended) << arguments.join(u' ').toStdString() << ": " << describe(result).toStdString();
        if (ended && result.status == 1) {
            EXPECT_TRUE(result.err.contains("panelora-cli: "))
                << arguments.join(u' ').toStdString() << ": a refusal says why";
        }
        return result;
    }

    // The statuses of info, render and resave.
    struct Statuses
    {
        int info = -1, render = -1, resave = -1;
    };

    Statuses expectSurvives(const DocumentMutant& mutant)
    {
        SCOPED_TRACE(mutant.name.toStdString());
        const QString stem = place + u'/' + QString(mutant.name).replace(u' ', u'_');
        const QString document = stem + QStringLiteral(".comicdoc");
        QFile file(document);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(mutant.document) == mutant.document.size());
        file.close();

        const CliRun info = run({QStringLiteral("info"), document});
        if (info.status == 0) {
            EXPECT_FALSE(QJsonDocument::fromJson(info.out).isNull()) << "info writes JSON";
        }

        const QString picture = stem + QStringLiteral(".png");
        const CliRun render = run({QStringLiteral("render"), document, QStringLiteral("--salvage"),
                                   QStringLiteral("--dpi"), QStringLiteral("36"), QStringLiteral("-o"), picture});
        if (render.status == 0) {
            EXPECT_FALSE(QImage(picture).isNull()) << "render writes a PNG";
        }

        // Whatever resave could read, it writes as a document that opens
        // without being salvaged.
        const QString resaved = stem + QStringLiteral("-resaved.comicdoc");
        const CliRun resave = run({QStringLiteral("resave"), document, resaved, QStringLiteral("--salvage")});
        if (resave.status == 0) {
            const CliRun reopened = run({QStringLiteral("info"), resaved});
            EXPECT_EQ(reopened.status, 0) << "the resaved document opens: " << reopened.errText().toStdString();
        } else {
            EXPECT_FALSE(QFile::exists(resaved)) << "a failed resave writes nothing";
        }
        return {info.status, render.status, resave.status};
    }

    void expectAllSurvive(const QList<DocumentMutant>& mutants)
    {
        ASSERT_FALSE(mutants.isEmpty());
        for (const DocumentMutant& mutant : mutants)
            expectSurvives(mutant);
    }

    static DocumentMutants* s_mutants;
    QString place;
    QProcessEnvironment environment;
};

DocumentMutants* DocumentTorture::s_mutants = nullptr;

TEST_F(DocumentTorture, TheOriginalOpensRendersAndResaves)
{
    const Statuses statuses = expectSurvives({QStringLiteral("original"), s_mutants->original()});
    EXPECT_EQ(statuses.info, 0);
    EXPECT_EQ(statuses.render, 0);
    EXPECT_EQ(statuses.resave, 0);
}

TEST_F(DocumentTorture, DamagedArchives)
{
    expectAllSurvive(s_mutants->archiveMutants());
}

TEST_F(DocumentTorture, DamagedComicStructure)
{
    expectAllSurvive(s_mutants->comicStructureMutants());
}

TEST_F(DocumentTorture, HostileComicValues)
{
    expectAllSurvive(s_mutants->comicValueMutants());
}

TEST_F(DocumentTorture, BrokenPictures)
{
    expectAllSurvive(s_mutants->pictureMutants());
}

} // namespace
