#ifndef QDEFINITIONS_H
#define QDEFINITIONS_H

#include "enginetext/qsyntaxtexteditor.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

class QParamGroup;

// The file names a DEF gives, relative to `folder` as far as the DEF writes
// them so, with "/" as separator and each name in the case its file has on
// disk where that file exists.
struct DefFileNames
{
    QStringList stateFiles;
    QString paletteFiles[12];
    QString folder;
    QString spriteFile;
    QString animationFile;
    QString soundFile;
    QString commandFile;
    // The "stcommon" entry, also in stateFiles; empty when the DEF names none.
    // The engine looks for it beside the DEF, then in its own data folder,
    // which holds the common states every character shares.
    QString commonStateFile;

    void clear();
};

// The DEF file of a project: the text a project is opened from, and what it
// says about the project: its kind, engine version, name, local coordinate
// space, folder and the names of the other files.
class QDefinitions : public QSyntaxTextEditor
{
    Q_OBJECT
public:
    explicit QDefinitions(QProjectFileOwner *project);
    ~QDefinitions() override;

    bool load(const QString &path, uint codePage, bool keepNames) override;
    // The file lines are read against the new file's folder from then on.
    void setFilePath(const QString &path) override;
    // Also what a stage's animations load reads into the DEF: the folder its
    // file lines are read against follows the file.
    void loadBytes(QByteArray &bytes, const QString &path, uint codePage, bool keepNames) override;
    // Taking a file under a new name moves the project's folder with it.
    void takeFile(const QString &path, bool switchedToUtf8) override;
    void clear() override;

    QProjectType kind() const { return m_kind; }
    // Notifies nobody.
    void setKind(QProjectType kind);
    QString name() const { return m_name; }
    // Changes neither the text nor anything else.
    void setName(const QString &name) { m_name = name; }
    // Major version in bits 24 to 31, minor in bits 16 to 23; 0 when none.
    quint32 version() const { return m_version; }
    // The version every text of the project is checked at: the DEF's own;
    // without one, a storyboard, font, system screen or fight screen takes
    // 1.1, the engine its format is written for, and a character or stage
    // none (0), as the engine reads content that names no version.
    quint32 checkVersion() const;
    QPoint localCoord() const { return m_localCoord; }
    // The absolute folder of the loaded DEF, without a trailing "/".
    QString baseDirectory() const { return m_baseDirectory; }

    void getFiles(DefFileNames &names) const;
    // The group whose file lines name the project's files for its kind
    // ([Files], [BGdef], [SceneDef], [Def]); null when the text has none.
    QParamGroup *filesGroup() const;
    // A file name as a DEF line writes it, as the engine reads it: without
    // the double quotes around it and with "/" for every backslash.
    static QString fileNameOf(const QString &written);

signals:
    void typeChanged(QProject *project);
    void versionChanged(QProject *project);
    void nameChanged(QProject *project, QString name);
    // The version has been handed to this text's own processor; the project
    // hands it on to its other texts.
    void versionSettled(quint32 version);
    // A line naming a file, or a section header, was added, changed or
    // removed: the files the DEF names may be others now.
    void filesChanged();

public slots:
    // Hands the version the texts are checked at (checkVersion()) to this
    // text's syntax processor, then tells through versionSettled.
    void verTimeOut();

protected:
    void elementsChanged(QList<QTextElementChange> &changes) override;
    void updateType() override;

private:
    // Takes name, version and local coordinates from the '[Info]' group as it
    // stands, telling of a new name or version.
    void readInfo();

    QProjectType m_kind = Character;
    QString m_name;
    quint32 m_version = 0;
    QPoint m_localCoord;
    QString m_baseDirectory;
    QTimer m_versionTimer;
};

// Registers the recognisers of the DEF vocabulary; run once at program start,
// before the AIR and CMD vocabularies.
void registerDefinitionElements();

#endif // QDEFINITIONS_H
