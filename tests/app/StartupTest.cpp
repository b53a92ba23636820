#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <filesystem>

namespace {

// The program copied beside a resource root of its own, which a case damages.
class CopiedProgram
{
public:
    CopiedProgram()
    {
        m_folder = TestEnvironment::makeTempFolder(QStringLiteral("program"));
        const std::filesystem::path source = std::filesystem::path(PANELORA_PROGRAM).parent_path();
        const std::filesystem::path target = m_folder.toStdString();
        std::filesystem::copy_file(PANELORA_PROGRAM, target / "panelora");
        std::filesystem::copy(source / "Resources", target / "Resources", std::filesystem::copy_options::recursive);
        // English, whatever the machine's language.
        writeFile(QStringLiteral("Resources/language.txt"), "ENU");
    }

    QString file(const QString& relative) const { return QDir(m_folder).filePath(relative); }

    void writeFile(const QString& relative, const QByteArray& bytes) const
    {
        QFile out(file(relative));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    // Exit status and standard error of one start.
    std::pair<int, QString> run(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), TestEnvironment::makeTempFolder(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(file(QStringLiteral("panelora")), arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {-1, QStringLiteral("did not end")};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

private:
    QString m_folder;
};

} // namespace

TEST(Startup, AnIntactResourceRootStartsAndShowsTheFirstWindow)
{
    const CopiedProgram program;
    const auto [status, errors] = program.run({QStringLiteral("--exit-when-shown")});
    EXPECT_EQ(status, 0) << errors.toStdString();
}

TEST(Startup, AResourceRootLackingACheckedItemEndsWithStatusOneNamingIt)
{
    struct Case
    {
        const char* name;
        QString damaged;  // relative to the program's folder
        std::function<void(const CopiedProgram&)> damage;
    };
    const Case cases[] = {
        {"the icon", QStringLiteral("Resources/Images/icon.png"),
         [](const CopiedProgram& p) { QFile::remove(p.file(QStringLiteral("Resources/Images/icon.png"))); }},
        {"every font", QStringLiteral("Resources/Fonts"),
         [](const CopiedProgram& p) {
             QDir fonts(p.file(QStringLiteral("Resources/Fonts")));
             for (const QString& name : fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}))
                 fonts.remove(name);
         }},
        {"a string file without entries", QStringLiteral("Resources/English/Localizable.strings"),
         [](const CopiedProgram& p) { p.writeFile(QStringLiteral("Resources/English/Localizable.strings"), "\xFF\xFE"); }},
        {"strings that do not parse", QStringLiteral("Resources/English/strings.xml"),
         [](const CopiedProgram& p) { p.writeFile(QStringLiteral("Resources/English/strings.xml"), "<document><string"); }},
    };
    for (const Case& c : cases) {
        const CopiedProgram program;
        c.damage(program);
        const auto [status, errors] = program.run({QStringLiteral("--exit-when-shown")});
        EXPECT_EQ(status, 1) << c.name << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QDir::toNativeSeparators(program.file(c.damaged))))
            << c.name << ": " << errors.toStdString();
    }
}
