#ifndef QSCRIPTTEMPORARYFILE_H
#define QSCRIPTTEMPORARYFILE_H

#include "sandbox/qscriptpathacts.h"

#include <QFile>

// A script's TemporaryFile. Qt's QTemporaryFile makes its file, removes it
// and renames it by name (its destructor too), so a link changed after the
// name was judged would lead those acts elsewhere; this one makes its file
// through the path guard (ScriptMadeFile: a new name, O_EXCL, in a folder
// judged by its descriptor) and removes or renames it only in that folder,
// while the name there still holds the file it made, whenever that happens:
// by the script, when the object is collected, or when the state closes.
// The QFile side is opened on a copy of the made file's descriptor, so its
// own name stays empty: nothing of Qt's acts on the file by name.
class QScriptTemporaryFile : public QFile
{
    Q_OBJECT
public:
    // Qt's default template (the temporary folder, the program's name).
    explicit QScriptTemporaryFile(QObject *parent = nullptr);
    QScriptTemporaryFile(const QString &templateName, QObject *parent = nullptr);
    // Removes the file made when autoRemove is on (nothing when the name in
    // its folder no longer holds it).
    ~QScriptTemporaryFile() override;

    QString fileTemplate() const { return m_template; }
    void setFileTemplate(const QString &templateName) { m_template = templateName; }
    bool autoRemove() const { return m_autoRemove; }
    void setAutoRemove(bool on) { m_autoRemove = on; }
    // The made file's path; empty before the first open. It stays after a
    // remove, as a File's name does.
    QString madeName() const { return m_made.path(); }
    // The same, for whatever asks the device its name (FileInfo).
    QString fileName() const override { return madeName(); }

    // QTemporaryFile::open: makes the file from the template the first time
    // (and after a remove), opens the same file again, at its start, after a
    // close or rename, and only sets mode on a file already open. False
    // (and why, when given) when nothing could be made or opened.
    bool openMade(QIODevice::OpenMode mode, QString *why = nullptr);
    // QTemporaryFile's remove and rename (closing the file first); a
    // renamed file is still removed with the object when autoRemove is on.
    bool removeMade(QString *why = nullptr);
    bool renameMade(const QString &newName, QString *why = nullptr);

private:
    ScriptMadeFile m_made;
    QString m_template;
    bool m_autoRemove = true;
};

#endif // QSCRIPTTEMPORARYFILE_H
