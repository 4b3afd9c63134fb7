#include "outline/qmugensyntaxhierarchy.h"

#include "outline/qmugenoutlinenode.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

QMugenSyntaxHierarchy::IconProvider iconProvider = nullptr;

// Frees two trees, roots included, back to the pools or to the heap, and
// their texts (unless null).
void freeTrees(QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, QMugenOutlineTexts *texts, bool pooled)
{
    delete texts;
    clearOutlineChildren(sectionRoot, varRoot, pooled);
    if (pooled) {
        outlineNodePool().release(sectionRoot);
        varNodePool().release(varRoot);
    } else {
        delete sectionRoot;
        delete varRoot;
    }
}

} // namespace

// The outline read on another thread: two trees of heap nodes, and their
// rows' texts.
struct QMugenOutlineTrees
{
    QMugenOutlineNode *section = nullptr;
    QMugenVarNode *var = nullptr;
    QMugenOutlineTexts *texts = nullptr;
    int uniqueCommands = 0;
    bool empty = true;
    // See buildOutlineTrees.
    bool plainLines = false;
    // False when a packed piece of the text could not be unpacked.
    bool read = true;
};

// The copy's text a build read, and the same with its pieces packed, for
// the copy to take (QMugenOutlineCopy::takePacked) as soon as the window's
// thread can: until then the plain pieces stay.
struct QMugenPackedText
{
    QMugenOutlineText plain;
    QMugenOutlineText packed;
};

// The state of the outline's builds on another thread.
struct QMugenOutlineBuild
{
    QFuture<QMugenOutlineTrees> future;
    QFutureWatcher<QMugenOutlineTrees> *watcher = nullptr;
    bool running = false;
    // A rebuild() came after it started: its outline is dropped.
    bool stale = false;
    // It reads the text the copy gave last.
    bool fromCopy = false;
    // Filled by a build from the copy before it reads.
    std::shared_ptr<QMugenPackedText> packed;
    // The packing of a text read on the window's thread (packLater).
    QFuture<void> packing;
    // The text of the rebuildLater() that came while it ran, or the document
    // of the rebuildLaterFromDocument(), whose text is copied only once the
    // running build is over: a text is never copied twice at a time.
    QMugenOutlineText next;
    QPointer<QTextDocument> nextDocument;
    bool hasNext = false;
    bool nextIsDocument = false;
};

void QMugenSyntaxHierarchy::setIconProvider(IconProvider provider)
{
    iconProvider = provider;
}

QMugenSyntaxHierarchy::QMugenSyntaxHierarchy(QObject *parent)
    : QSyntaxHierarchy(parent)
    , m_varRoot(takeVarNode())
    , m_sectionRoot(takeOutlineNode())
    , m_texts(std::make_unique<QMugenOutlineTexts>())
{
}

QMugenSyntaxHierarchy::~QMugenSyntaxHierarchy()
{
    if (m_build)
        m_build->packing.waitForFinished();
    if (m_build && m_build->running) {
        m_build->future.waitForFinished();
        const QMugenOutlineTrees trees = m_build->future.result();
        freeTrees(trees.section, trees.var, trees.texts, false);
    }
    freeTrees(m_sectionRoot, m_varRoot, nullptr, m_pooled);
}

void QMugenSyntaxHierarchy::resetTrees(bool pooled)
{
    if (pooled == m_pooled) {
        clearTrees();
        return;
    }
    freeTrees(m_sectionRoot, m_varRoot, nullptr, m_pooled);
    m_texts->clear();
    m_sectionRoot = pooled ? takeOutlineNode() : new QMugenOutlineNode;
    m_varRoot = pooled ? takeVarNode() : new QMugenVarNode;
    m_pooled = pooled;
}

int QMugenSyntaxHierarchy::topLevelCount() const
{
    if (m_hidden)
        return 0;
    return int(m_mode == 1 ? m_varRoot->children.size() : m_sectionRoot->children.size());
}

void QMugenSyntaxHierarchy::clearTrees()
{
    if (m_pooled) {
        releaseOutlineChildren(m_sectionRoot);
        releaseVarChildren(m_varRoot);
    } else {
        QMugenOutlineNode *section = m_sectionRoot;
        QMugenVarNode *var = m_varRoot;
        m_sectionRoot = new QMugenOutlineNode;
        m_varRoot = new QMugenVarNode;
        freeTrees(section, var, nullptr, false);
    }
    m_texts->clear();
}

QModelIndex QMugenSyntaxHierarchy::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (m_mode == 1) {
        const QMugenVarNode *node = parent.isValid()
            ? static_cast<const QMugenVarNode *>(parent.internalPointer()) : m_varRoot;
        return createIndex(row, column, node->children.at(row));
    }
    const QMugenOutlineNode *node = parent.isValid()
        ? static_cast<const QMugenOutlineNode *>(parent.internalPointer()) : m_sectionRoot;
    return createIndex(row, column, node->children.at(row));
}

QModelIndex QMugenSyntaxHierarchy::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    if (m_mode == 1) {
        QMugenVarNode *up = static_cast<QMugenVarNode *>(child.internalPointer())->parent;
        if (!up || up == m_varRoot)
            return QModelIndex();
        return createIndex(up->parent ? up->row : 0, 0, up);
    }
    QMugenOutlineNode *up = static_cast<QMugenOutlineNode *>(child.internalPointer())->parent;
    if (!up || up == m_sectionRoot)
        return QModelIndex();
    return createIndex(up->parent ? up->row : 0, 0, up);
}

int QMugenSyntaxHierarchy::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return topLevelCount();
    if (m_mode == 1) {
        const QMugenVarNode *node = parent.isValid()
            ? static_cast<const QMugenVarNode *>(parent.internalPointer()) : m_varRoot;
        return int(node->children.size());
    }
    const QMugenOutlineNode *node = parent.isValid()
        ? static_cast<const QMugenOutlineNode *>(parent.internalPointer()) : m_sectionRoot;
    return int(node->children.size());
}

int QMugenSyntaxHierarchy::columnCount(const QModelIndex &) const
{
    return 1;
}

Qt::ItemFlags QMugenSyntaxHierarchy::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant QMugenSyntaxHierarchy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (m_mode == 1) {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return QVariant();
        const QMugenVarNode *node = static_cast<const QMugenVarNode *>(index.internalPointer());
        if (node->parent == m_varRoot)
            return node->index == 0 ? QStringLiteral("Integer") : QStringLiteral("Float");
        if (node->stateDef)
            return node->stateDef->title.toString();
        return node->index;
    }
    const QMugenOutlineNode *node = static_cast<const QMugenOutlineNode *>(index.internalPointer());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return node->title.toString();
    if (role == Qt::DecorationRole && iconProvider) {
        const QIcon icon = iconProvider(QLatin1String("st_") + node->type.toString());
        if (!icon.isNull())
            return icon;
    }
    return QVariant();
}

QVariant QMugenSyntaxHierarchy::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

int QMugenSyntaxHierarchy::lineNumber(const QModelIndex &index) const
{
    if (!index.isValid())
        return 0;
    if (m_mode == 1) {
        const QMugenVarNode *node = static_cast<const QMugenVarNode *>(index.internalPointer());
        return node->stateDef ? node->stateDef->line : 0;
    }
    return static_cast<const QMugenOutlineNode *>(index.internalPointer())->line;
}

QModelIndex QMugenSyntaxHierarchy::indexForLine(int block) const
{
    // Lines compare as unsigned numbers: block -1 finds nothing, a block below
    // it wraps to a huge line and lands on the deepest last row.
    const uint line = uint(block) + 1;
    const QMugenOutlineNode *node = m_sectionRoot;
    for (;;) {
        const QMugenOutlineNode *below = nullptr;
        for (qsizetype i = node->children.size() - 1; i >= 0; --i) {
            const QMugenOutlineNode *child = node->children.at(i);
            if (uint(child->line) == line) {
                node = child;
                below = nullptr;
                goto found;
            }
            if (uint(child->line) < line) {
                below = child;
                break;
            }
        }
        if (!below)
            break;
        node = below;
    }
found:
    if (node == m_sectionRoot)
        return QModelIndex();
    return createIndex(node->row, 0, const_cast<QMugenOutlineNode *>(node));
}

bool QMugenSyntaxHierarchy::sectionExists(const QString &name) const
{
    for (const QMugenOutlineNode *section : std::as_const(m_sectionRoot->children)) {
        if (section->title.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString QMugenSyntaxHierarchy::findValue(const QString &section, const QString &key) const
{
    for (const QMugenOutlineNode *node : std::as_const(m_sectionRoot->children)) {
        if (node->title.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const QMugenOutlineNode *child : std::as_const(node->children)) {
            if (child->title.compare(key, Qt::CaseInsensitive) == 0)
                return child->value.toString();
        }
    }
    return QString();
}

void QMugenSyntaxHierarchy::setMode(int mode)
{
    if (mode == m_mode)
        return;
    hideTopLevel();
    QSyntaxHierarchy::setMode(mode);
    showTopLevel();
}

void QMugenSyntaxHierarchy::hideTopLevel()
{
    const int shown = topLevelCount();
    if (shown > 0) {
        beginRemoveRows(QModelIndex(), 0, shown - 1);
        m_hidden = true;
        endRemoveRows();
    }
    m_hidden = true;
}

void QMugenSyntaxHierarchy::showTopLevel()
{
    m_hidden = false;
    const int count = topLevelCount();
    if (count > 0) {
        m_hidden = true;
        beginInsertRows(QModelIndex(), 0, count - 1);
        m_hidden = false;
        endInsertRows();
    }
}

void QMugenSyntaxHierarchy::rebuild(const QString &text)
{
    rebuildText(QMugenOutlineText::of(text));
}

void QMugenSyntaxHierarchy::rebuildFromDocument(const QTextDocument &document)
{
    QMugenOutlineText text = m_copy.of(document);
    if (!rebuildText(text, true)) {
        // A piece the copy kept packed could not be unpacked: the document
        // is read whole.
        m_copy.clear();
        text = m_copy.of(document);
        rebuildText(text, true);
    }
    packLater(text);
}

void QMugenSyntaxHierarchy::packLater(const QMugenOutlineText &text)
{
    if (text.wide || text.empty)
        return;
    if (!m_build)
        m_build = std::make_unique<QMugenOutlineBuild>();
    // One at a time: a build packs what this one leaves plain.
    if (m_build->packing.isRunning())
        return;
    auto packed = std::make_shared<QMugenPackedText>();
    packed->plain = text;
    m_build->packing = QtConcurrent::run([this, packed]() {
        packed->packed = packed->plain.packed();
        QMetaObject::invokeMethod(
            this, [this, packed]() { takePacked(*packed); }, Qt::QueuedConnection);
    });
}

bool QMugenSyntaxHierarchy::rebuildText(const QMugenOutlineText &text, bool fromCopy)
{
    // What waited to be announced is older than this outline.
    m_unchangedPending = false;
    m_treesMatchCopy = false;
    hideTopLevel();
    // A rebuild under way on another thread, or waiting for one, reads an
    // older text.
    if (m_build) {
        m_build->stale = true;
        m_build->hasNext = false;
        m_build->next = QMugenOutlineText();
        m_build->nextDocument = nullptr;
    }
    resetTrees(true);
    bool plainLines = false;
    bool read = true;
    if (!text.empty)
        read = buildOutlineTrees(text, m_sectionRoot, m_varRoot, m_texts.get(), &m_uniqueCommands, true, &plainLines);
    m_treesMatchCopy = fromCopy && plainLines;
    showTopLevel();
    if (!text.empty && read)
        emit updated();
    return read;
}

void QMugenSyntaxHierarchy::rebuildLater(const QString &text)
{
    rebuildTextLater(QMugenOutlineText::of(text));
}

void QMugenSyntaxHierarchy::rebuildLaterFromDocument(const QTextDocument &document)
{
    if (m_unchangedPending && !m_build)
        m_build = std::make_unique<QMugenOutlineBuild>();
    if ((m_build && m_build->running) || m_unchangedPending) {
        m_build->next = QMugenOutlineText();
        m_build->nextDocument = const_cast<QTextDocument *>(&document);
        m_build->hasNext = true;
        m_build->nextIsDocument = true;
        return;
    }
    rebuildCopyLater(document);
}

void QMugenSyntaxHierarchy::rebuildCopyLater(const QTextDocument &document)
{
    bool same = false;
    const QMugenOutlineText text = m_copy.of(document, &same);
    if (same && m_treesMatchCopy) {
        // A value typed in a controller, say: the rows stay as they are
        // (and as the views show them), and the listeners hear of a
        // finished rebuild as from a build on another thread.
        if (!m_unchangedPending) {
            m_unchangedPending = true;
            QMetaObject::invokeMethod(this, &QMugenSyntaxHierarchy::deliverUnchanged, Qt::QueuedConnection);
        }
        return;
    }
    // Until the build is taken, the trees show an older text than the copy's.
    m_treesMatchCopy = false;
    rebuildTextLater(text, true);
}

void QMugenSyntaxHierarchy::deliverUnchanged()
{
    if (!std::exchange(m_unchangedPending, false))
        return;
    if (!m_sectionRoot->children.isEmpty() || !m_varRoot->children.isEmpty())
        emit updated();
    emit rebuiltLater();
    startNext();
}

void QMugenSyntaxHierarchy::rebuildTextLater(const QMugenOutlineText &text, bool fromCopy)
{
    if (!m_build)
        m_build = std::make_unique<QMugenOutlineBuild>();
    QMugenOutlineBuild &build = *m_build;
    if (build.running || m_unchangedPending) {
        // One build at a time: the newest text waits for the running one
        // (or for the announcement of an outline the edits left alone).
        build.next = text;
        build.nextDocument = nullptr;
        build.hasNext = true;
        build.nextIsDocument = false;
        return;
    }
    build.running = true;
    build.stale = false;
    build.fromCopy = fromCopy;
    build.packed = fromCopy ? std::make_shared<QMugenPackedText>() : nullptr;
    build.future = QtConcurrent::run([this, text = QMugenOutlineText(text), packed = build.packed]() mutable {
        // The copy's pieces are packed here, off the window's thread, and
        // handed back at once: the build reads them packed, so that the
        // plain ones go as soon as the copy has taken these.
        if (packed) {
            packed->packed = text.packed();
            packed->plain = std::exchange(text, packed->packed);
            QMetaObject::invokeMethod(
                this, [this, packed]() { takePacked(*packed); }, Qt::QueuedConnection);
            packed.reset();
        }
        QMugenOutlineTrees trees;
        trees.section = new QMugenOutlineNode;
        trees.var = new QMugenVarNode;
        trees.texts = new QMugenOutlineTexts;
        if (!text.empty)
            trees.read = buildOutlineTrees(text, trees.section, trees.var, trees.texts, &trees.uniqueCommands, false,
                                           &trees.plainLines);
        trees.empty = text.empty;
        return trees;
    });
    if (!build.watcher) {
        build.watcher = new QFutureWatcher<QMugenOutlineTrees>(this);
        connect(build.watcher, &QFutureWatcherBase::finished, this, &QMugenSyntaxHierarchy::takeBuild);
    }
    build.watcher->setFuture(build.future);
}

bool QMugenSyntaxHierarchy::rebuildPending() const
{
    return (m_build && m_build->running) || m_unchangedPending;
}

bool QMugenSyntaxHierarchy::rebuildReady() const
{
    return (m_build && m_build->running && m_build->future.isFinished()) || m_unchangedPending;
}

void QMugenSyntaxHierarchy::finishRebuild()
{
    for (;;) {
        if (m_build && m_build->running) {
            m_build->future.waitForFinished();
            takeBuild();
        } else if (m_unchangedPending) {
            deliverUnchanged();
        } else {
            break;
        }
    }
}

void QMugenSyntaxHierarchy::takeBuild()
{
    if (!m_build || !m_build->running || !m_build->future.isFinished())
        return;
    QMugenOutlineBuild &build = *m_build;
    build.running = false;
    QMugenOutlineTrees trees = build.future.result();
    build.future = QFuture<QMugenOutlineTrees>();
    if (build.packed)
        takePacked(*std::exchange(build.packed, nullptr));
    if (build.stale || !trees.read) {
        freeTrees(trees.section, trees.var, trees.texts, false);
        // A piece the copy kept packed could not be unpacked: the document
        // is read whole, unless a newer rebuild waits.
        const QTextDocument *document = m_copy.document();
        if (!build.stale && build.fromCopy && document) {
            m_copy.clear();
            if (!build.hasNext) {
                build.hasNext = true;
                build.nextIsDocument = true;
                build.nextDocument = const_cast<QTextDocument *>(document);
            }
        }
    } else {
        hideTopLevel();
        if (m_pooled) {
            freeTrees(m_sectionRoot, m_varRoot, m_texts.release(), true);
            // This outline keeps heap trees from now on: the rows of its
            // first tree would wait in the pools for nothing.
            releaseSyntaxNodePools();
        } else {
            // Heap trees touch no pool: another thread frees them.
            QMugenOutlineNode *section = m_sectionRoot;
            QMugenVarNode *var = m_varRoot;
            QMugenOutlineTexts *texts = m_texts.release();
            (void)QtConcurrent::run([section, var, texts]() { freeTrees(section, var, texts, false); });
        }
        m_sectionRoot = trees.section;
        m_varRoot = trees.var;
        m_texts.reset(trees.texts);
        m_pooled = false;
        m_treesMatchCopy = build.fromCopy && trees.plainLines;
        m_uniqueCommands = trees.uniqueCommands;
        showTopLevel();
        if (!trees.empty)
            emit updated();
        emit rebuiltLater();
    }
    startNext();
}

void QMugenSyntaxHierarchy::takePacked(QMugenPackedText &packed)
{
    m_copy.takePacked(std::exchange(packed.plain, {}), std::exchange(packed.packed, {}));
}

void QMugenSyntaxHierarchy::startNext()
{
    if (!m_build || !m_build->hasNext)
        return;
    QMugenOutlineBuild &build = *m_build;
    build.hasNext = false;
    const QPointer<QTextDocument> document = std::exchange(build.nextDocument, nullptr);
    if (!build.nextIsDocument)
        rebuildTextLater(std::exchange(build.next, QMugenOutlineText()));
    else if (document)
        rebuildCopyLater(*document);
    // A document gone meanwhile has nothing to show.
}
