#ifndef QSAVEDFILE_H
#define QSAVEDFILE_H

#include "core/fileutils.h"

#include <QFile>
#include <QSaveFile>

#include <memory>

// The file a save of the model's writes: the toolkit's save file (a new file
// beside the target that takes its place on commit) when no SavedFileOpener
// is installed on this thread as it opens, otherwise the opener's file,
// written through its descriptor and put in place through its handle. The
// writing goes through device(); commit with commitSaveFile. Whatever was
// not committed is removed when the object goes.
class QSavedFile
{
public:
    explicit QSavedFile(const QString &name);
    ~QSavedFile();
    QSavedFile(const QSavedFile &) = delete;
    QSavedFile &operator=(const QSavedFile &) = delete;

    // Opens the new file for mode (WriteOnly, optionally Unbuffered). False,
    // with the reason in errorString(), when it cannot be made.
    bool open(QIODevice::OpenMode mode);
    // What is written to; the same object for the object's life.
    QIODevice *device();
    operator QIODevice &() { return *device(); }
    // Drops what was written: the target stays as it was.
    void cancelWriting();
    // The last failure's reason; empty when none.
    QString errorString() const;
    // The target's name as given.
    QString fileName() const { return m_name; }

private:
    friend bool commitSaveFile(QSavedFile &file, QString *error);
    bool commitThroughHandle(QString *error);

    QString m_name;
    QSaveFile m_plain;
    // Whether open went through an opener; the rest is for that case only.
    bool m_throughHandle = false;
    std::unique_ptr<SavedFileHandle> m_handle;
    QFile m_file;
    QString m_error;
};

#endif // QSAVEDFILE_H
