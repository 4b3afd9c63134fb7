#ifndef QSYNTAXTEXTEDITOR_H
#define QSYNTAXTEXTEDITOR_H

#include "text/qelementtexteditor.h"
#include "core/qprojectfile.h"

#include <QMap>
#include <QObject>
#include <QTextCursor>
#include <QTimer>

class QLuaSyntaxProperties;
class QSyntaxProperties;
class QProject;
class QSyntaxProcessor;
class QSyntaxTextEditor;
class QTextDocument;
class QTextElement;

// What code holding only the document needs of its text file: the file
// itself and the code page the file is read and written in. A child of the
// document, so the document owns it.
class QSyntaxTextEditorData : public QObject
{
    Q_OBJECT
public:
    QSyntaxTextEditorData(QTextDocument *document, QSyntaxTextEditor *owner, int codePage);

    QSyntaxTextEditor *owner() const { return m_owner; }
    int codePage() const { return m_codePage; }
    // The next save writes this code page.
    void setCodePage(int codePage) { m_codePage = codePage; }
    // Whether the file began with the UTF-8 byte-order mark when it was read;
    // a save in UTF-8 then writes the mark again (some tools want it).
    bool utf8ByteOrderMark() const { return m_utf8ByteOrderMark; }
    void setUtf8ByteOrderMark(bool mark) { m_utf8ByteOrderMark = mark; }

    // The record of a document; null for a document that is no project text.
    static QSyntaxTextEditorData *of(const QTextDocument *document);

private:
    QSyntaxTextEditor *m_owner;
    int m_codePage;
    bool m_utf8ByteOrderMark = false;
};

// One engine text file of a project (DEF, AIR, CMD, CNS, ST): the document
// with its line elements, its path, title and code page, the syntax processor
// of its language, its outline and its messages.
class QSyntaxTextEditor : public QElementTextEditor, public QProjectFile
{
    Q_OBJECT
public:
    // Where the editor that last showed the file had its cursor and scroll bar.
    struct ViewState {
        int line = 0;
        int column = 0;
        int scroll = 0;
    };

    // `processorFlags` is the engine version value the engine-language checks follow.
    QSyntaxTextEditor(QProjectFileOwner *project, QProjectFileType type, bool elementTracking,
                      uint processorFlags, bool outlineEnabled);
    ~QSyntaxTextEditor() override;

    QString fileName() const override;
    void reload(const QString &path) override;

    virtual bool load(const QString &path, uint codePage, bool keepNames);
    // The bytes of a text file as load reads them; false, bytes unchanged,
    // for a file that is missing, no regular file, unreadable or past the cap
    // on text files.
    static bool readTextFile(const QString &path, QByteArray &bytes);
    // The second half of load: takes bytes read from path as the text
    // (bytes are emptied on the way).
    virtual void loadBytes(QByteArray &bytes, const QString &path, uint codePage, bool keepNames);
    // Ties the text to another file (a project read from a backup takes its
    // own files' names back); the text and its modified state stay, the file
    // watcher follows.
    virtual void setFilePath(const QString &path);
    virtual void clear();
    // How often the project read one of its files into this text in place
    // of the one it held (a state file when the project is read again); what
    // scripts kept of the text before then counts as gone.
    quint64 projectReloads() const { return m_projectReloads; }
    void countProjectReload() { ++m_projectReloads; }

    // Writes the text with Windows line ends in the file's code page, or in
    // UTF-8 when asked. A text the code page cannot hold asks "Save as UTF-8"
    // first (Yes also makes UTF-8 the file's code page); No writes nothing.
    // A copy leaves path, title and modified state alone. False when the file
    // was not written; the file on disk is then as it was.
    virtual bool save(const QString &path, bool asUtf8, bool asCopy);
    // Saves to the file's own path; false when that file does not exist.
    bool save();
    // The two halves of a save: writeFile writes as a copy does (switchedToUtf8
    // tells that the user chose UTF-8 for a text the code page cannot hold);
    // takeFile then makes the file at path the text's own, as a save that is
    // not a copy does: not modified, titled and watched as that file, UTF-8
    // its code page when switchedToUtf8. The project writes its parts aside
    // first and takes the files only once all of them are in place. reason,
    // when given, receives why a write failed (empty when the user declined).
    bool writeFile(const QString &path, bool asUtf8, bool &switchedToUtf8, QString *reason = nullptr);
    virtual void takeFile(const QString &path, bool switchedToUtf8);

    QString title() const;
    void setTitle(const QString &title);
    QString text() const;

    int codePage() const;
    void setCodePage(int codePage);
    QString codePageName() const;

    QSyntaxProcessor *processor() const { return m_processor; }
    // Takes the shared editor font as the document's font and highlights the
    // text again with the shared formats (after the configuration changed
    // them). The text, its undo history and its modified state stay.
    void refreshFormats();
    bool sectionExists(const QString &section) const;
    QString findValue(const QString &section, const QString &key) const;

    // The first singleton group of a kind in the document; null when none.
    QTextElement *singletonGroup(QTextElementSubType subType) const;

    // 1 engine language, 2 Lua, 0 plain text.
    static int detectLanguage(const QString &text);

    // QProjectFile
    bool canSave(uint version) override;
    bool confirmDiscard() override;
    bool isModified() const override;
    bool isEmpty() const override;
    void check() override;

    // Links parameters and naming comments to their groups and keeps the
    // singleton index before the changes are passed on.
    void elementsChanged(QList<QTextElementChange> &changes) override;

    // Operations on the script cursor.
    bool atLineStart() const;
    bool atLineEnd() const;
    bool atStart() const;
    bool atEnd() const;
    int lineNumber() const;
    int columnNumber() const;
    int position() const;
    void setPosition(int position);
    bool movePosition(QTextCursor::MoveOperation operation,
                      QTextCursor::MoveMode mode = QTextCursor::MoveAnchor, int count = 1);
    void select(QTextCursor::SelectionType selection);
    QString selectedText() const;
    void clearSelection();
    void removeSelectedText();
    void insertText(const QString &text);

    ViewState viewState;

signals:
    void hierarchyUpdated();

public slots:
    // Rebuilds the outline at once, then the type and the messages.
    void updateHierarchy();
    // Brings the outline up to the text at once when an edit's rebuild is
    // still due, so that what was just written can be looked up
    // (sectionExists, findValue); nothing when it is up to date.
    void settleOutline();
    // What follows a pause in typing: the outline is rebuilt off the
    // window's thread where its language allows, and the type follows it
    // when it arrives; the messages are collected at once.
    void updateHierarchyLater();
    void docChanged();

protected:
    // Run after each outline refresh.
    virtual void updateType();
    // The question asked before changes are dropped, naming the text; a
    // subclass that returns empty drops its changes without asking.
    virtual QString discardMessage();

    void setProcessor(int language);

private:
    void setFileName(const QString &path);
    void deleteProcessor();
    // Whether bytes written in that code page read back as the text.
    bool decodesBack(const QByteArray &bytes, const QString &text, int codePage) const;
    // Whether path is the file this text watches.
    bool isWatchedFile(const QString &path) const;

    QSyntaxProcessor *m_processor = nullptr;
    QMap<QTextElementSubType, QTextElement *> m_singletons;
    QSyntaxTextEditorData *m_data = nullptr;
    QTextCursor m_cursor;
    QTimer m_outlineTimer;
    bool m_outlineEnabled;
    quint64 m_projectReloads = 0;
};

// Refreshes the formats of every open text (refreshFormats), after the
// shared formats changed (a new colour set or editor font).
void rehighlightAllTexts();

// The program-wide language tables the syntax processors read, from the
// files in folder; an empty folder gives empty tables.
void createSyntaxProperties(const QString &folder);
void deleteSyntaxProperties();
// The engine-language table: the code editor's when it installed its
// factory, else a stand-in that keeps nothing; null before
// createSyntaxProperties().
QSyntaxProperties *mugenSyntaxProperties();
// Makes an empty engine-language table for createSyntaxProperties() to load;
// null gives the model's stand-in back. When tables exist already, the
// engine table is made and loaded again at once from the same folder, so
// install the factory before any text exists (processors keep the table they
// were made with). The factory already installed changes nothing.
using SyntaxPropertiesFactory = QSyntaxProperties *(*)();
void setMugenSyntaxPropertiesFactory(SyntaxPropertiesFactory factory);
QLuaSyntaxProperties *luaSyntaxProperties();

#endif // QSYNTAXTEXTEDITOR_H
