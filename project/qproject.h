#ifndef QPROJECT_H
#define QPROJECT_H

#include "core/qmessagelist.h"
#include "core/qprojectfileowner.h"
#include "core/qprojecttypes.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAnimations;
class QCommands;
class QDefinitions;
class QFileWatchObject;
class QGroupParam;
class QMessages;
class QProjectFile;
class QSounds;
class QSprites;
class QSyntaxTextEditor;
class QWriteFolder;
struct DefFileNames;
enum QGroupParamID : quint32;

// One part a save, a backup or a test copy could not write. The file on disk
// is as it was before the attempt.
struct QProjectWriteFailure
{
    QProjectFileType fileType = FileDEF;
    // The position of the state file; -1 for the other parts.
    int stateIndex = -1;
    QString path;
    // Why the file could not be written, as the system gave it ("No space left
    // on device"); empty when the writer gave no such reason or said it itself.
    QString reason;
};

// One open piece of engine content (a character, stage, storyboard, font,
// system screen set or fight HUD) as it was opened from its DEF file: one
// model per project file, the state files in order, the combined message list
// of all parts and the folders last chosen while working on it.
//
// The parts are made by the constructor and live as long as the project; they
// are loaded, edited and cleared in place, never replaced.
class QProject : public QObject, public QProjectFileOwner
{
    Q_OBJECT
public:
    // The data-store settings "cache_type" and "cache_compression" of the
    // sprite and sound archives.
    explicit QProject(uint cacheType = 0, bool cacheCompression = false);
    ~QProject() override;

    // Remembered folders by key ("proj_path", "spr_path", "pal_path", ...),
    // written by setLastPath.
    QMap<QString, QString> paths;
    // Every part's messages, in the order DEF, SFF, AIR text, animations, CMD,
    // SND, then the state files in the order they were made. Problems with the
    // files a DEF names join right behind the DEF's own messages.
    QMessageList messages;

    QDefinitions *definitions = nullptr;
    QSyntaxTextEditor *airText = nullptr;
    QSprites *sprites = nullptr;
    QSounds *sounds = nullptr;
    // Built on airText in a character, on the DEF text in the kinds that write
    // their animations there, on nothing in a font.
    QAnimations *animations = nullptr;
    QCommands *commands = nullptr;
    // The state files (CNS, ST); the file index of each equals its position.
    QList<QSyntaxTextEditor *> states;

    QProjectType type() const;
    // Writes the DEF model's kind without telling anybody.
    void setType(QProjectType kind);

    // QProjectFileOwner
    QMessageList *projectMessages() override { return &messages; }
    QProjectType projectKind() const override { return type(); }
    QProject *project() override { return this; }
    // A part saved under a new name (an editor's Save as, a script's toFile
    // that is no copy, a name asked for a part without file) is named by its
    // DEF line from then on, as one edit of the DEF that Undo takes back.
    void partFileTaken(QProjectFile *part, const QString &oldPath, const QString &path) override;
    bool namesPaletteFile(int number) const override;
    QString discardContext() const override;
    bool isEmpty() const;
    // Asks every part in turn whether its changes may go; false at the first
    // refusal. Each question names the project being closed and its DEF.
    bool canClose();

    // The folder under key in paths; a missing key reads as empty.
    QString pathSetting(const QString &key);
    // Where a save dialog for a part opens, with a file name chosen: the
    // part's own file; else, in the DEF's folder (the remembered project
    // folder for a project never saved), the name the DEF's line gives it;
    // else the DEF's name (for a DEF never saved, the project's name) with the
    // part's extension. stateIndex picks the state file. A bare file name when
    // no folder is known; a folder alone when no name can be made; empty when
    // neither is known.
    QString proposedSavePath(QProjectFileType fileType, int stateIndex = 0);

    // The problems found with the files the DEF names at the last load (a
    // file that does not exist or cannot be read); a list of the DEF's file
    // type, so that its rows lead to the DEF line that names the file.
    QMessages *fileMessages() const { return m_fileMessages; }
    // Refills fileMessages() from the DEF's file lines as they stand now: a
    // line that names a file that does not exist, or one the last load could
    // not read. Nothing for a project never saved.
    void checkFiles();
    // The DEF lines that name another file than the one their part was read
    // from or last saved to (a name changed in the DEF, or a part saved
    // under another name and the line typed back or undone; a state line
    // counts against the file it named, also when another line still names
    // that file), and the parts with a file that no line names any more (the
    // line removed): a warning each in the project's list, naming the files,
    // refilled as the DEF's file lines change and by checkFiles().
    QMessages *fileLineMessages() const { return m_lineMessages; }
    // Asks, before a save writes anything, about every such line in turn
    // (with palettes, also the lines pal1 to pal12 against the files the
    // palettes 1,1 to 1,12 were read from): Yes opens the file the DEF
    // names (the part is read from it again; a file that is not there is
    // where the part is saved, its missing folders below the DEF's made),
    // No keeps the part's file and sets the line back to it, Cancel stops;
    // the other lines that named the part's file follow it on Yes. For a
    // removed line Yes saves the part into its own file all the same and No
    // puts a line naming it back. False when cancelled (saveAsCancelled() is
    // then true) or the named file could not be read: nothing is written
    // then. reloaded receives whether a part was read again, so that the
    // editors show it. A project never saved has nothing to settle.
    bool settleFileLines(bool palettes, bool *reloaded = nullptr);
    // Before a part's own Save (an editor's): settles the DEF line of part
    // alone, as settleFileLines does. path receives the file the part is to
    // be saved to: its own, or the one the line names when the user chose
    // that name and no such file is there yet. False when cancelled or the
    // named file could not be read; reloaded receives whether the part was
    // read again from the file the line names (it then has nothing to save).
    bool settlePartLine(QProjectFile *part, QString *path, bool *reloaded);
    // The palettes 1,x just written into the files the DEF names: each one
    // savesPalette() takes now has its file.
    void notePaletteFiles();
    // Before a save writes the palettes 1,x into the files the DEF names:
    // asks about each file that palettes of different colours would be
    // written into (pal1 to pal3 naming one file, palette 1,3 changed
    // alone), naming the palettes and the file. Yes (the default) gives the
    // changed palette a file of its own, a free name beside the DEF, and
    // points its DEF line there; No writes it into the shared file, and
    // every palette naming that file takes its colours; Cancel stops. All
    // is asked before anything changes. Palettes of the same colours share
    // their file without a question. False when cancelled
    // (saveAsCancelled() is then true): nothing changed.
    bool settleSharedPalettes();
    // Writes the palettes 1,x that savesPalette() takes into the files the
    // DEF's lines name; for a line whose name leads out of the DEF's folder
    // the user is asked where, in a save dialog titled caption (no name
    // skips that palette). The paths that could not be written; empty when
    // all were.
    QStringList savePalettes(const QString &caption);
    // Whether a save writes the palette 1,slot+1 into the file the DEF's
    // "pal" line of that number names: the line names a file, the project
    // holds the palette, and the palette is the project's own: read from or
    // written to its file, made since the project was opened, or changed
    // since. A palette that stood in for a file that could not be read (the
    // SFF's own, or an all-black one) is no file of the project's: false
    // for it until the user changes it, or until an SFF 2 archive that held
    // it became SFF 1.01, which keeps it only in that file. False for a slot
    // outside 0 to 11. sffVersion is the version the archive is saved in
    // with the palettes, 0 for its own.
    bool savesPalette(int slot, uint sffVersion = 0) const;
    // The file the DEF's "pal" line of that number names for the palette
    // 1,slot+1, read with the project, whose colours an SFF 2 archive read
    // after it replaced with its own (or left out): the project shows the
    // archive's palette, the file stays the DEF's. A save leaves it as it
    // is, and a copy of the project (save as, backup) takes its bytes
    // unchanged, unless savesPalette() writes the palette there. Absolute;
    // empty for any other slot, and for one outside 0 to 11.
    QString archiveReplacedPaletteFile(int slot) const;

    int stateCount() const { return int(states.size()); }
    // Null for a position outside the list.
    QSyntaxTextEditor *state(int index) const;
    // A new, empty state file at the end of the list, titled title.
    QSyntaxTextEditor *addState(const QString &title);
    // Positions outside the list change nothing.
    void moveState(int from, int to);
    void removeState(int index);

    // Loads the whole project from its DEF file. backupFirst copies every
    // file into a dated folder under "/backup/" beside the DEF just before it
    // is read; keepNames takes the contents but keeps the parts' own file
    // names (the load of a backup). False when the DEF cannot be read or the
    // progress receiver cancelled; what was read so far stays.
    bool fromFile(const QString &path, uint codePage, bool backupFirst, bool keepNames);
    // Writes the project in place, asking names for parts that have no file.
    // All or nothing: every part is written beside its file first, and the
    // files are replaced only once all of them were written. False when some
    // part could not be written (writeFailures() says which, all of them);
    // every file and every part's name and modified state are then as they
    // were.
    //
    // A project that was never saved (isNew()) is asked one name, its DEF's,
    // through saveFileName; every part it holds goes beside the DEF under the
    // name the DEF gives it, and only a part the DEF does not name (or names
    // outside its folder) is asked for a name of its own. Files of those names
    // already there are replaced only when the user agrees. False, with
    // saveAsCancelled(), when a question was answered empty or No: nothing is
    // written then.
    //
    // A saved project first settles every DEF line that names another file
    // than its part's (settleFileLines without palettes): Cancel there, or
    // No at the sprites' own "Save SFF" question (which is told), writes
    // nothing and gives false with saveAsCancelled().
    bool save();
    // Whether the project has a DEF text but no DEF file: made by File > New,
    // never saved. A project whose DEF text is empty is not new: its parts
    // are saved one by one, each where the user says.
    bool isNew() const;
    // Writes one part under a name asked through saveFileName. False only
    // when the writer failed; the file is then as it was.
    bool saveFile(QProjectFileType fileType, bool asUtf8, int stateIndex);
    // Save as: the DEF under path, every other part that holds something
    // under a name asked through saveFileName (and the archive's version
    // through spritesVersionToSave), all asked before anything is written;
    // the new DEF names each part under its new name. All or nothing, as
    // save. False when a part failed, or when a receiver answered a question
    // empty or 0, or when a part that holds something was refused by its
    // save check (No at the sprites' "Save SFF" question): the new DEF would
    // name a file that is not written, or when the question about palettes
    // of different colours naming one file was cancelled (see
    // settleSharedPalettes). saveAsCancelled() is then true and nothing is
    // written or changed; a refusal is also told.
    //
    // Without askNames (a script's save) nothing is asked (a palette of
    // other colours than those sharing its file gets a file of its own,
    // see settleSharedPalettes): each part keeps
    // its file name, and its place below the DEF, in path's folder, the
    // archive its version; a part without file takes the name the DEF gives
    // it, else the DEF's own with the part's extension. False then also when
    // a kept name may not be written.
    bool toFile(const QString &path, bool asUtf8, bool askNames = true);
    // Whether the last toFile, save of a new project, backup, test copy or
    // settleSharedPalettes ended on a cancelled question.
    bool saveAsCancelled() const { return m_cancelled; }
    // Copies the project's current state into a dated folder under "/backup/"
    // in the DEF's folder. False when there is no such folder, the receiver
    // cancelled (the new folder is deleted again) or a part failed, and when
    // the user cancelled the question about palettes of different colours
    // that name one file (see settleSharedPalettes; nothing is made then).
    bool backup();
    // The folder the last backup() wrote into (without a trailing "/");
    // empty before the first backup or when it made no folder.
    QString backupFolder() const { return m_backupFolder; }
    // Writes a copy under another name into an engine folder (ending in "/")
    // for a test run; created receives the paths the caller must delete
    // afterwards besides the project's own names. Nothing is written outside
    // folder. False when a part could not be written, or when the user
    // cancelled the question about palettes of different colours that name
    // one file (see settleSharedPalettes; nothing is written then).
    bool saveForTest(const QString &folder, const QString &name, QStringList &created);

    // The parts the last save, Save as, single-part save, backup or test copy
    // could not write.
    QList<QProjectWriteFailure> writeFailures() const { return m_failures; }

signals:
    // The path to save a part of that file type under, the dialog starting in
    // folder; an empty answer (also without receiver) skips the part.
    // partName is the part's own file name (without folder), empty for a
    // part that has none yet; folder may then end in it, so that a dialog
    // opens on that name.
    QString saveFileName(QProjectFileType fileType, QString folder, QString partName = QString());
    // The SFF version to write a new archive in; 0 (also without receiver)
    // keeps the archive's.
    quint32 spritesVersionToSave(quint32 currentVersion);
    // (steps done, steps in all, go on). Only the report of step 0 carries
    // the total; the receiver clears goOn to ask for a stop.
    void progress(uint step, uint total, bool &goOn);

private:
    // One part of a save, written beside the file it is to replace.
    struct StagedWrite
    {
        QProjectFileType fileType = FileDEF;
        int stateIndex = -1;
        // Absolute.
        QString target;
        // The folder holding target, as judged when the part was written.
        std::shared_ptr<QWriteFolder> parent;
        // The part's own hidden folder in parent, named folderName, holding
        // the new file under target's name.
        std::shared_ptr<QWriteFolder> folder;
        QString folderName;
        // What a save does to the part once its file is in place (its name,
        // its modified state); null for files no part owns (palettes).
        std::function<void()> take;
        // The text whose watched file this may be.
        QFileWatchObject *watched = nullptr;
        // The part that takes the file; null for palettes.
        QProjectFile *part = nullptr;
    };

    void updateAnimationSource();
    // Hands the DEF's engine version to the processors of the other texts.
    void applyEngineVersion(quint32 version);
    void renumberStates(int from);
    bool report(uint step, uint total);
    void fail(QProjectFileType fileType, const QString &path, int stateIndex = -1, const QString &reason = QString());
    void projectFiles(DefFileNames &names) const;
    void fileProblem(const QString &name, bool missing);
    QString askName(QProjectFileType fileType, int stateIndex = 0);
    void writePart(QProjectFileType fileType, bool asUtf8, int stateIndex);
    void saveText(QSyntaxTextEditor *text, QProjectFileType fileType, int stateIndex, bool asUtf8,
                  bool inPlace, bool onlyModified);
    void stageText(QSyntaxTextEditor *text, QProjectFileType fileType, int stateIndex, const QString &path,
                   bool asUtf8);
    void saveSounds(bool inPlace, bool onlyModified);
    void stageSounds(const QString &path);
    void stageSprites(const QString &path, quint32 version);
    // Writes a part with write to a new file beside target and keeps it for
    // commitStaged; records the failure when write fails.
    void stage(QProjectFileType fileType, int stateIndex, const QString &target,
               const std::function<bool(const QString &, QString *)> &write, const std::function<void()> &take,
               QFileWatchObject *watched = nullptr, QProjectFile *part = nullptr);
    // Puts every staged file in place and lets its part take it, or, when a
    // part failed, none: the written files are removed and every target is
    // as it was. False when nothing was put in place.
    bool commitStaged();
    // A new hidden folder in parent for one part of a save; null when none
    // could be made. name receives its name there.
    static std::unique_ptr<QWriteFolder> makeStagingFolder(QWriteFolder &parent, QString *name);
    // Where a save under new names puts each part; an empty path leaves that
    // part unwritten.
    struct PartPaths
    {
        QString def;
        QString sff;
        quint32 sffVersion = 0;
        QString air;
        QString cmd;
        QStringList states;
        QString snd;
        // Whether palettes of different colours that name one file are
        // asked about; without, each changed one takes a file of its own.
        bool askPalettes = true;
    };
    // Writes the DEF and every part to paths, all of them or none (see
    // commitStaged); false when nothing was put in place.
    bool writeParts(const PartPaths &paths, bool asUtf8);
    // The save of a new project (see save()).
    bool saveNew();
    // A Save as name for the part whose file is current, asked with the
    // dialog in folder on current's file name, else on the file name of
    // proposal (the name the DEF gives the part, or a made one); sets
    // m_cancelled when a receiver answered empty.
    QString askNewName(QProjectFileType fileType, const QString &folder, const QString &current,
                       const QString &proposal);
    bool cancelSaveAs();
    // Ends a save whose part of fileType was refused by its own question:
    // nothing is written, the user is told; false.
    bool refuseSave(QProjectFileType fileType);
    // Ends a Save as whose part of fileType would not be written (its own
    // question answered No, or it cannot be saved): the new DEF would name a
    // file that is not there. Nothing is written, the user is told; false.
    bool refuseSaveAs(QProjectFileType fileType);
    // Where a save without questions into folder puts a part whose file is
    // current (may be empty) and which the DEF names defined.
    QString keptName(const QString &folder, const QString &current, const QString &defined,
                     const QString &fallback) const;
    // A part going by a new file: its name before (empty for none) and
    // after, both absolute.
    struct Renamed
    {
        QProjectFile *part = nullptr;
        QString oldPath;
        QString newPath;
        // The palette 1,x (0 to 11) whose line pal(x) names the file; -1
        // for a part.
        int palette = -1;
        // The part is named by a new line even where a line the DEF has
        // could be taken for it (a line that had been removed, put back).
        bool newLine = false;
    };
    // A DEF line naming another file than its part's (see fileLineMessages).
    struct FileLine
    {
        QProjectFile *part = nullptr;
        // 0 to 11 for palette 1,x+1; -1 for a part.
        int palette = -1;
        // Absolute: what the DEF names, and what the part holds. defined is
        // empty when no line names the part's file any more (the line was
        // removed).
        QString defined;
        QString current;
    };
    QList<FileLine> fileLines(bool palettes) const;
    // Where one save or copy writes the palettes 1,x.
    struct PalettePlan
    {
        // The DEF's name of each slot's file, relative to the DEF's folder;
        // empty for a slot that writes nothing.
        QString names[12];
        // The slot whose colours go into that file.
        int colours[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        // The slots given a file of their own: their DEF lines change.
        QList<Renamed> own;
    };
    // Asks about palettes of different colours that would be written into
    // one file (see settleSharedPalettes), the free names made in folder
    // (where the DEF is written); copy says that the project itself stays
    // as it is. Slots are those savesPalette(sffVersion) takes. Without ask
    // (a script's save) the default is taken unasked: each changed palette
    // gets a file of its own. False on Cancel, with m_cancelled set.
    bool planPalettes(const QString &folder, uint sffVersion, bool copy, bool ask, PalettePlan *plan);
    // The palettes of each shared file take the colours the plan writes
    // there.
    void takePlannedColours(const PalettePlan &plan);
    // Writes the DEF as a copy to path, naming the plan's own files
    // (relative to folder); the project's DEF text stays as it is.
    bool saveDefinitionsCopy(const QString &path, const PalettePlan &plan, const QString &folder);
    // Takes back the one edit nameInDefinitions made to the DEF's text for a
    // copy, leaving nothing to redo.
    void giveBackDefinitions();
    // Stages the palettes 1,x beside the DEF in folder, as plan says, each
    // file once.
    void saveCharacterPalettes(const QString &folder, uint sffVersion, const PalettePlan &plan);
    // The character's state file lines in the DEF's order: each line's id
    // (with its index) and the file it names, absolute; lines naming nothing
    // and a common states file the engine brings itself are left out. Empty
    // for the other kinds and a project never saved.
    QList<std::pair<quint32, QString>> stateLinePaths() const;
    // Remembers which state lines name each of parts' files (every state
    // file when parts is empty), so that a line changed later is paired
    // with the file it named. A part no line names keeps what it had.
    void noteLineIds(const QList<const QProjectFile *> &parts = {});
    // Whether a line other than the one of line names line.current too (a
    // character's "cns" and "st" naming one file).
    bool namedElsewhere(const FileLine &line) const;
    // Asks about each of lines (see settleFileLines).
    bool settleLines(const QList<FileLine> &lines, bool *reloaded);
    // What a file is to the user in a question: its name below the DEF's
    // folder.
    QString shownName(const QString &path) const;
    QString lineKind(const FileLine &line) const;
    // Reads the part of line from line.defined; false, with a warning, when
    // it could not be read.
    bool reopenPart(const FileLine &line);
    void checkFileLines();
    // Makes the missing folders of target (a file a settled line names, in a
    // folder not there yet), noting them in m_madeFolders; nothing outside
    // the DEF's folder is made.
    void makeFolders(const QString &target);
    // Removes the folders makeFolders made, those still empty.
    void removeMadeFolders();
    // The file a save writes part into: one a settled line named that is not
    // there yet, else own.
    QString saveTarget(const QProjectFile *part, const QString &own) const;
    // In a project never saved, points the DEF's line that names part (by
    // the name it gives it) at path's file, by its name alone, in one undo
    // step of the DEF; a part without line gets one. False when nothing
    // changed.
    bool nameInNewDefinitions(QProjectFile *part, const QString &path);
    // The name the DEF's line gives part (as written, relative to the DEF's
    // folder); empty when no line names one.
    QString definedName(const QProjectFile *part) const;
    // The keys of the DEF lines that can name part's file; empty for a part
    // the DEF names no file for in this project's kind.
    QList<QGroupParamID> definitionKeys(const QProjectFile *part) const;
    // The DEF lines for renamed.part, none of taken: those naming its old
    // file, else the one naming the new file below folder, else the one its
    // key gives it. Empty when the DEF has none.
    QList<QGroupParam *> definitionLines(const Renamed &renamed, const QString &folder,
                                         const QList<QGroupParam *> &taken) const;
    // Points each part's DEF line at its new file, relative to folder (the
    // DEF's folder once it is saved), in one undo step of the DEF. False
    // when nothing changed.
    bool nameInDefinitions(const QList<Renamed> &renamed, const QString &folder);
    // The key of a new DEF line for part ("sprite", "st2"), none of those in
    // the group or in added (whole lines); empty when the DEF takes none.
    QString newLineKey(const QProjectFile *part, const QStringList &added) const;
    // The parts the staged writes give a new name, for nameInDefinitions.
    QList<Renamed> stagedRenames() const;
    // Names the staged parts in the DEF (relative to folder), stages the
    // DEF under defPath (none when empty) and puts everything in place, as
    // commitStaged; the DEF's edit is taken back when nothing was placed.
    bool placeStaged(const QString &defPath, bool asUtf8, const QString &folder);
    bool writeSoundsCopy(const QString &path);
    QSyntaxTextEditor *findState(const QString &entry) const;
    // The state file that the DEF's state entry (an index into
    // names.stateFiles) stands for in a test copy: the one of that file, or
    // one without a file titled so or, in a project never saved, at that
    // place. Null when none is, or only one already in taken.
    QSyntaxTextEditor *testCopyState(const DefFileNames &names, int entry,
                                     const QList<QSyntaxTextEditor *> &taken) const;

    QMessages *m_fileMessages = nullptr;
    QMessages *m_lineMessages = nullptr;
    // The files the palettes 1,1 to 1,12 were read from or last written to,
    // absolute; empty for a palette no file holds.
    QString m_paletteFiles[12];
    // For the palettes 1,1 to 1,12 no file was read for when the project was
    // opened: what each held then (empty when there was none), to tell a
    // stand-in from the user's work. m_standIn says which slots have one;
    // m_openedSffVersion is the archive's version then (an SFF 2 archive
    // holds its palettes 1,x itself, an SFF 1.01 one leaves them to the
    // DEF's files).
    QByteArray m_openedPalettes[12];
    bool m_standIn[12] = {};
    uint m_openedSffVersion = 0;
    // See archiveReplacedPaletteFile(); m_paletteFiles is empty for these
    // slots, as no file holds the palette the project shows.
    QString m_archiveReplacedPalettes[12];
    // After the archive was read: an SFF 2 archive brings its own palettes
    // 1,x in place of those read from the DEF's files (an SFF 1.01 one keeps
    // them), so those files no longer hold what the project shows.
    void noteArchiveReplacedPalettes();
    // Stages a copy of archiveReplacedPaletteFile(slot) under the DEF's
    // name for it in folder, unless it is that file itself; a name leading
    // out of folder is a failure of the save.
    void copyArchiveReplacedPalette(const QString &folder, int slot);
    // Notes the palettes 1,x of the slots without a file as they are now.
    void noteStandInPalettes();
    // The colours and colour count of the palette 1,slot+1; empty when the
    // archive holds none.
    QByteArray paletteState(int slot) const;
    // Parts to be saved into the file their DEF line names, not there yet.
    QHash<const QProjectFile *, QString> m_savedAs;
    // Parts the user chose to save into their own file although no DEF line
    // names it, for the length of one save.
    QSet<const QProjectFile *> m_unnamedKept;
    // The folders the last save made for the files settled lines name.
    QStringList m_madeFolders;
    // The ids of the state lines that named each state file when the DEF
    // and the project last agreed on it (see noteLineIds).
    QHash<const QProjectFile *, QList<quint32>> m_lineIds;
    bool m_loading = false;
    QList<QProjectWriteFailure> m_failures;
    QList<StagedWrite> m_staged;
    QString m_backupFolder;
    // Names of the DEF whose files the last load could not read.
    QStringList m_unreadable;
    bool m_cancelled = false;
    // While a save of the project's own puts its files in place: it has
    // named the parts in the DEF already.
    bool m_placing = false;
    // While canClose() asks its questions.
    bool m_closing = false;
};

// The value under key in a folder map; a missing key is inserted empty.
QString pathSetting(QMap<QString, QString> &paths, const QString &key);

#endif // QPROJECT_H
