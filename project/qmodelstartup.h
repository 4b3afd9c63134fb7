#ifndef QMODELSTARTUP_H
#define QMODELSTARTUP_H

#include <QString>

#include <memory>

class QSyntaxFormats;

// The model's program-wide set-up, made once before any project exists and
// undone after the last one is gone. The program, every test and every
// benchmark go through it, so that all of them see the same model:
// - the code pages (with the locale's first, as "System");
// - the nine shared text formats and the editor font;
// - the decoders of the sprite data store;
// - the text vocabularies of DEF, AIR and CMD files, in that order, then the
//   generic ones (naming comments, unknown groups);
// - the language tables, read from "/syntax_mugen.xml" and "/syntax_lua.xml"
//   in the data folder;
// - writes past the file-size limit fail (SIGXFSZ is ignored) rather than end
//   the process, so a save reports them like a full disk.
// The destructor releases all of it, the recycled text elements and the data
// store's pools too, so that nothing of the model is left at exit.
//
// One instance at a time; a second while one lives is refused (isActive()
// answers false for it and it does nothing).
class QModelStartup
{
public:
    // dataFolder: where the language tables are read; an empty folder, or one
    // without the files, gives empty tables (texts are then highlighted and
    // checked by nothing).
    explicit QModelStartup(const QString &dataFolder);
    ~QModelStartup();

    QModelStartup(const QModelStartup &) = delete;
    QModelStartup &operator=(const QModelStartup &) = delete;

    // False for an instance made while another one lived.
    bool isActive() const { return m_active; }
    QString dataFolder() const { return m_dataFolder; }

    // The instance in force; null before the first and after the last.
    static QModelStartup *instance();

private:
    bool m_active = false;
    QString m_dataFolder;
    std::unique_ptr<QSyntaxFormats> m_formats;
};

#endif // QMODELSTARTUP_H
