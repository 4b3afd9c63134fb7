#ifndef QMUGENSYNTAXHIERARCHY_H
#define QMUGENSYNTAXHIERARCHY_H

#include "outline/qmugenoutlinereader.h"
#include "text/qsyntaxhierarchy.h"

#include <QIcon>

#include <memory>

struct QMugenOutlineBuild;
struct QMugenPackedText;

// The outline of an engine-language text (state, command and DEF-like files):
// a tree of its sections, with the state controllers under their state
// definitions and the commands under one "Commands" row, and a tree of the
// integer and float variables with the state definitions that set or assign
// them. Mode 1 shows the variable tree, any other mode the section tree; one
// rebuild makes both. It reads the text only; checking is the processor's.
class QMugenSyntaxHierarchy : public QSyntaxHierarchy
{
    Q_OBJECT
public:
    // Numbers of variables the engine gives a player.
    static constexpr int IntegerVariables = OutlineIntegerVariables;
    static constexpr int FloatVariables = OutlineFloatVariables;

    explicit QMugenSyntaxHierarchy(QObject *parent = nullptr);
    ~QMugenSyntaxHierarchy() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Builds both trees from the text and emits updated(); an empty text
    // leaves both empty and emits nothing.
    void rebuild(const QString &text) override;
    // Reads the text on another thread; see QSyntaxHierarchy.
    void rebuildLater(const QString &text) override;
    // The same two from a document, whose text the build copies as UTF-8
    // when it converts back unchanged. Later, when no edit since the last
    // reading can change the outline (see QMugenOutlineCopy::of), nothing is
    // read: the rows stay as they are, and updated() and rebuiltLater() come
    // as from a build on another thread.
    void rebuildFromDocument(const QTextDocument &document) override;
    void rebuildLaterFromDocument(const QTextDocument &document) override;
    bool rebuildPending() const override;
    bool rebuildReady() const override;
    void finishRebuild() override;
    // The 1-based line of a row: a section or key's own, a usage row's state
    // definition's; 0 for an invalid index and for group and variable rows.
    int lineNumber(const QModelIndex &index) const override;
    // The deepest section-tree row whose line is the last at or before the
    // 0-based block; invalid before the first header.
    QModelIndex indexForLine(int block) const override;
    // Whether a top-level row has that title, ignoring case.
    bool sectionExists(const QString &name) const override;
    // The value of the first key row titled key (ignoring case) under the
    // top-level rows titled section; a null string when there is none.
    QString findValue(const QString &section, const QString &key) const override;
    void setMode(int mode) override;

    // Distinct command names (compared case-sensitively) of the last rebuild.
    int uniqueCommands() const { return m_uniqueCommands; }

    QMugenOutlineNode *sectionRoot() const { return m_sectionRoot; }
    QMugenVarNode *varRoot() const { return m_varRoot; }

    // Where the rows' icons come from: given a name such as "st_changestate",
    // the icon of the current iconset, or a null icon. Without a provider the
    // rows have no icons.
    using IconProvider = QIcon (*)(const QString &name);
    static void setIconProvider(IconProvider provider);

private:
    // fromCopy: the text is what m_copy gave last. False, with both trees
    // empty, when a packed piece of the text could not be unpacked.
    bool rebuildText(const QMugenOutlineText &text, bool fromCopy = false);
    void rebuildTextLater(const QMugenOutlineText &text, bool fromCopy = false);
    // Reads the document's text from the copy and rebuilds on another
    // thread, unless no edit since the last reading can change the outline.
    void rebuildCopyLater(const QTextDocument &document);
    // Announces an outline that the edits left as it was, as a build on
    // another thread announces its own; nothing when none waits.
    void deliverUnchanged();
    // Starts the rebuild that waited for the last one, if any.
    void startNext();
    // Rows of the tree shown; none while the trees are rebuilt or swapped.
    int topLevelCount() const;
    void clearTrees();
    // Empties both trees, with roots from the pools (pooled) or the heap.
    void resetTrees(bool pooled);
    // Takes the outline of a finished build on another thread.
    void takeBuild();
    // Gives the copy the pieces a build packed, once; nothing after.
    void takePacked(QMugenPackedText &packed);
    // Packs the pieces of a text the copy gave on another thread, for the
    // copy to take as from a build; nothing when a packing runs already.
    void packLater(const QMugenOutlineText &text);
    // Announce the top level's removal and insertion to views.
    void hideTopLevel();
    void showTopLevel();

    QMugenVarNode *m_varRoot;
    QMugenOutlineNode *m_sectionRoot;
    // The texts of the rows of both trees.
    std::unique_ptr<QMugenOutlineTexts> m_texts;
    int m_uniqueCommands = 0;
    bool m_hidden = false;
    // Whether the nodes of the trees come from the pools; trees built on
    // another thread live on the heap.
    bool m_pooled = true;
    std::unique_ptr<QMugenOutlineBuild> m_build;
    // The text of the document last read, kept for the next rebuild.
    QMugenOutlineCopy m_copy;
    // The trees shown were read, with plain lines, from the text m_copy
    // gave last: an edit the copy finds cannot change them needs no build.
    bool m_treesMatchCopy = false;
    // An outline the edits left as it was waits to be announced.
    bool m_unchangedPending = false;
};

#endif // QMUGENSYNTAXHIERARCHY_H
