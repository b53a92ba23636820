#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Replaces a file in one step: everything is written to "<destination><suffix>"
// beside it, flushed to disk, given the old file's permissions and renamed
// over it. A failure at any point leaves the destination byte for byte as it
// was and removes the temporary file. A destination that is a symbolic link
// stays a link: its target is replaced.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const QString& destination, const QString& suffix = QStringLiteral(".comictmp"));
    ~AtomicFileWriter();

    bool open();
    QIODevice* device() { return &m_file; }
    QString temporaryPath() const { return m_temporary; }
    // The file that is finally replaced (the link's target for a link).
    QString targetPath() const { return m_target; }

    // A descriptor of its own for the file being written, open for reading
    // too, that still reads the file after the commit renamed it; -1 when
    // not open. The caller closes it.
    int duplicateHandle() const;

    bool commit();
    void cancel();
    // Why open, a write or commit failed: the system's reason ("No space
    // left on device").
    QString errorString() const;

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

private:
    QString m_destination;
    QString m_suffix;
    QString m_target;
    QString m_temporary;
    // The temporary file: every write first asks the armed SaveFaultPlan.
    class TemporaryFile : public QFile
    {
    public:
        // Why a write failed; kept, since a writer that does not look at
        // what write returns must not get its short file committed.
        QString failure;

    protected:
        qint64 writeData(const char* data, qint64 size) override;
    };
    TemporaryFile m_file;
    bool m_open = false;
    QString m_error;
};
