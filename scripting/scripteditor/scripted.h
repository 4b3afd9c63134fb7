#ifndef SCRIPTED_H
#define SCRIPTED_H

#include <QDialog>
#include <QString>

#include <functional>

class QActionManager;
class QComboBox;
class QListView;
class QModelIndex;
class QPlainTextEdit;
class QStringListModel;
class QSyntaxProcessor;
class QTextDocument;
class QTextEditor;

// The dialog in which users write, file and try scripts of the four
// categories ("Common", "Project", "Code snippet", "Tool") and export a
// script's translatable texts. Scripts are listed from the script index (the
// shipped ones and the user's own); new and saved scripts go to the user's
// scripts folder in the configuration folder. Unsaved edits are never dropped
// without asking, and a save or export that fails says so.
class ScriptEd : public QDialog
{
    Q_OBJECT

public:
    explicit ScriptEd(QWidget *parent = nullptr);
    ~ScriptEd() override;

    // Called after a script was saved under a new name (the Tools menu lists
    // it at once); may be empty.
    void setScriptsChanged(std::function<void()> changed) { m_scriptsChanged = std::move(changed); }

    // The document the runs write their text output to; the one of the open
    // editor, null when none is open.
    static QTextDocument *debugDocument();

    // The file the script was loaded from or saved to; empty for a new one.
    QString currentPath() const { return m_currentPath; }
    QTextDocument *scriptDocument() const { return m_scriptDocument; }
    QStringListModel *scriptList() const { return m_scriptList; }
    QStringListModel *messages() const { return m_messages; }
    QComboBox *categoryBox() const { return m_category; }
    QListView *scriptView() const { return m_scriptView; }

    // The folder name of a category index ("common", "project", "snippet",
    // "tool"); empty for any other index.
    static QString categoryName(int index);

    // A script's name as the runners run it ("tool/Sub/Demo"): the path
    // relative to whichever scripts folder (the user's or the shipped) holds
    // it, without ".lua"; the bare base name for a file outside both.
    static QString scriptName(const QString &path, const QStringList &scriptsFolders);
    // The translation source text of a script (its title, its folder's title
    // and the texts it passes to translate, unescaped, each once).
    static QByteArray translationSource(const QString &name, const QString &code);

public slots:
    void sNew();
    void sOpen();
    void sSave();
    void sSaveAs();
    void sRun();
    void sTrans();
    void categChanged(int index);
    void currChanged(const QModelIndex &current, const QModelIndex &previous);

    void done(int result) override;

private:
    // True when the script has no unsaved edits, or the user saved them or
    // chose to drop them.
    bool maybeDiscard();
    // Replaces the script with a file's text; false (said to the user) when
    // it cannot be read.
    bool load(const QString &path);
    // Writes the script to path; false (said to the user) when it failed.
    bool write(const QString &path);
    QString userCategoryFolder() const;
    void fillScriptList();

    QActionManager *m_actions = nullptr;
    QTextDocument *m_scriptDocument = nullptr;
    QTextDocument *m_debugDocument = nullptr;
    QSyntaxProcessor *m_scriptHighlighter = nullptr;
    QSyntaxProcessor *m_debugHighlighter = nullptr;
    QTextEditor *m_editor = nullptr;
    QPlainTextEdit *m_debugView = nullptr;
    QComboBox *m_category = nullptr;
    QListView *m_scriptView = nullptr;
    QStringListModel *m_scriptList = nullptr;
    QStringListModel *m_messages = nullptr;
    QString m_currentPath;
    std::function<void()> m_scriptsChanged;
    bool m_restoring = false;
};

#endif // SCRIPTED_H
