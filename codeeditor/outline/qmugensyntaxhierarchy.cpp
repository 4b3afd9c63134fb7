#include "outline/qmugensyntaxhierarchy.h"

#include "outline/qmugenoutlinenode.h"
#include "text/qtokenizer.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

// The text an outline is built from, copied on the window's thread. It is
// held as UTF-8 in the buffer of its own copy, shrunk: half the room for the
// usual ASCII text. The build turns a piece at a time back into UTF-16. A
// text that cannot be packed so stays a QString.
struct QMugenOutlineText
{
    // UTF-16, or the UTF-8 bytes of utf8Size when wide is not set.
    QString text;
    qsizetype utf8Size = 0;
    bool wide = false;
    bool empty = true;

    // The UTF-8 bytes, valid while this lives.
    QByteArray utf8() const
    {
        return QByteArray::fromRawData(reinterpret_cast<const char *>(text.constData()), utf8Size);
    }

    static QMugenOutlineText of(const QString &text)
    {
        QMugenOutlineText copy;
        copy.text = text;
        copy.wide = true;
        copy.empty = text.isEmpty();
        return copy;
    }

    static QMugenOutlineText of(const QTextDocument &document);
};

namespace {

QMugenSyntaxHierarchy::IconProvider iconProvider = nullptr;

bool sameWord(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Walks a text line by line for the outline. `token` is always the token the
// walk stands on; after nextLine() it is the first token of a line that holds
// one (or End).
class LineWalker
{
public:
    // firstLine: the number of the text's first line, when the text is a
    // piece of a longer one.
    explicit LineWalker(const QString &text, int firstLine = 1)
        : tokens(text)
        , lineOffset(firstLine - 1)
    {
        token = tokens.next();
        while (token == QTokenizer::LineEnd)
            token = tokens.next();
    }

    bool atLineEnd() const { return token == QTokenizer::LineEnd || token == QTokenizer::End; }

    // The current line, from 1, counted in the whole text.
    int line() const { return tokens.line() + lineOffset; }

    // The comment before the header the walk stands on; for a piece's
    // first header, the comment the piece before it ended on.
    QString headerComment()
    {
        if (carried) {
            carried = false;
            return carriedComment;
        }
        return tokens.readTextTrimmed();
    }

    int next()
    {
        token = tokens.next();
        return token;
    }

    // Leaves the rest of the current line (and blank or comment lines).
    void nextLine()
    {
        if (token == QTokenizer::End)
            return;
        if (token != QTokenizer::LineEnd) {
            tokens.skipLine();
            token = tokens.next();
        }
        while (token == QTokenizer::LineEnd)
            token = tokens.next();
    }

    // The raw rest of the line up to its end or a ';' comment, leaving the walk
    // on the next line. Empty when the walk already stands at a line end.
    QString restOfLine()
    {
        QString rest;
        if (atLineEnd()) {
            nextLine();
            return rest;
        }
        token = tokens.readUntil(rest, QLatin1Char('\n'));
        nextLine();
        return rest;
    }

    QTokenizer tokens;
    int token;
    int lineOffset;
    bool carried = false;
    QString carriedComment;
    // A header without its ']' ran to the end of the text.
    bool headerRanOut = false;
};

QString trimmedRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// The text of the token after '=' followed by the raw rest of its line.
QString valueFrom(LineWalker &walk)
{
    if (walk.atLineEnd()) {
        walk.nextLine();
        return QString();
    }
    const QString value = walk.tokens.text();
    return trimmedRight(value + walk.restOfLine());
}

void buildTrees(const QString &text, QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, int *uniqueCommands,
                bool pooled);
void buildTrees(const QMugenOutlineText &text, QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot,
                int *uniqueCommands, bool pooled);

// Frees the rows below both roots, back to the pools or to the heap; the
// roots stay, childless.
void clearChildren(QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, bool pooled)
{
    if (pooled) {
        releaseOutlineChildren(sectionRoot);
        releaseVarChildren(varRoot);
        return;
    }
    // Iterative, so that a deep tree cannot exhaust the stack.
    QList<QMugenOutlineNode *> sections = std::exchange(sectionRoot->children, {});
    while (!sections.isEmpty()) {
        QMugenOutlineNode *node = sections.takeLast();
        sections.append(node->children);
        delete node;
    }
    QList<QMugenVarNode *> vars = std::exchange(varRoot->children, {});
    while (!vars.isEmpty()) {
        QMugenVarNode *node = vars.takeLast();
        vars.append(node->children);
        delete node;
    }
}

// Frees two trees, roots included, back to the pools or to the heap.
void freeTrees(QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, bool pooled)
{
    clearChildren(sectionRoot, varRoot, pooled);
    if (pooled) {
        outlineNodePool().release(sectionRoot);
        varNodePool().release(varRoot);
    } else {
        delete sectionRoot;
        delete varRoot;
    }
}

} // namespace

// The outline read on another thread: two trees of heap nodes.
struct QMugenOutlineTrees
{
    QMugenOutlineNode *section = nullptr;
    QMugenVarNode *var = nullptr;
    int uniqueCommands = 0;
    bool empty = true;
};

// The state of the outline's builds on another thread.
struct QMugenOutlineBuild
{
    QFuture<QMugenOutlineTrees> future;
    QFutureWatcher<QMugenOutlineTrees> *watcher = nullptr;
    bool running = false;
    // A rebuild() came after it started: its outline is dropped.
    bool stale = false;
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
{
}

QMugenSyntaxHierarchy::~QMugenSyntaxHierarchy()
{
    if (m_build && m_build->running) {
        m_build->future.waitForFinished();
        const QMugenOutlineTrees trees = m_build->future.result();
        freeTrees(trees.section, trees.var, false);
    }
    freeTrees(m_sectionRoot, m_varRoot, m_pooled);
}

void QMugenSyntaxHierarchy::resetTrees(bool pooled)
{
    if (pooled == m_pooled) {
        clearTrees();
        return;
    }
    freeTrees(m_sectionRoot, m_varRoot, m_pooled);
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
        return;
    }
    QMugenOutlineNode *section = m_sectionRoot;
    QMugenVarNode *var = m_varRoot;
    m_sectionRoot = new QMugenOutlineNode;
    m_varRoot = new QMugenVarNode;
    freeTrees(section, var, false);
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
            return node->stateDef->title;
        return node->index;
    }
    const QMugenOutlineNode *node = static_cast<const QMugenOutlineNode *>(index.internalPointer());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return node->title;
    if (role == Qt::DecorationRole && iconProvider) {
        const QIcon icon = iconProvider(QLatin1String("st_") + node->type);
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
                return child->value;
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
    rebuildText(QMugenOutlineText::of(document));
}

void QMugenSyntaxHierarchy::rebuildText(const QMugenOutlineText &text)
{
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
    if (!text.empty)
        buildTrees(text, m_sectionRoot, m_varRoot, &m_uniqueCommands, true);
    showTopLevel();
    if (!text.empty)
        emit updated();
}

void QMugenSyntaxHierarchy::rebuildLater(const QString &text)
{
    rebuildTextLater(QMugenOutlineText::of(text));
}

void QMugenSyntaxHierarchy::rebuildLaterFromDocument(const QTextDocument &document)
{
    if (m_build && m_build->running) {
        m_build->next = QMugenOutlineText();
        m_build->nextDocument = const_cast<QTextDocument *>(&document);
        m_build->hasNext = true;
        m_build->nextIsDocument = true;
        return;
    }
    rebuildTextLater(QMugenOutlineText::of(document));
}

void QMugenSyntaxHierarchy::rebuildTextLater(const QMugenOutlineText &text)
{
    if (!m_build)
        m_build = std::make_unique<QMugenOutlineBuild>();
    QMugenOutlineBuild &build = *m_build;
    if (build.running) {
        // One build at a time: the newest text waits for the running one.
        build.next = text;
        build.nextDocument = nullptr;
        build.hasNext = true;
        build.nextIsDocument = false;
        return;
    }
    build.running = true;
    build.stale = false;
    build.future = QtConcurrent::run([text]() {
        QMugenOutlineTrees trees;
        trees.section = new QMugenOutlineNode;
        trees.var = new QMugenVarNode;
        if (!text.empty)
            buildTrees(text, trees.section, trees.var, &trees.uniqueCommands, false);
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
    return m_build && m_build->running;
}

bool QMugenSyntaxHierarchy::rebuildReady() const
{
    return m_build && m_build->running && m_build->future.isFinished();
}

void QMugenSyntaxHierarchy::finishRebuild()
{
    while (m_build && m_build->running) {
        m_build->future.waitForFinished();
        takeBuild();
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
    if (build.stale) {
        freeTrees(trees.section, trees.var, false);
    } else {
        hideTopLevel();
        if (m_pooled) {
            freeTrees(m_sectionRoot, m_varRoot, true);
            // This outline keeps heap trees from now on: the rows of its
            // first tree would wait in the pools for nothing.
            releaseSyntaxNodePools();
        } else {
            // Heap trees touch no pool: another thread frees them.
            QMugenOutlineNode *section = m_sectionRoot;
            QMugenVarNode *var = m_varRoot;
            (void)QtConcurrent::run([section, var]() { freeTrees(section, var, false); });
        }
        m_sectionRoot = trees.section;
        m_varRoot = trees.var;
        m_pooled = false;
        m_uniqueCommands = trees.uniqueCommands;
        showTopLevel();
        if (!trees.empty)
            emit updated();
        emit rebuiltLater();
    }
    if (build.hasNext) {
        build.hasNext = false;
        const QPointer<QTextDocument> document = std::exchange(build.nextDocument, nullptr);
        if (!build.nextIsDocument)
            rebuildTextLater(std::exchange(build.next, QMugenOutlineText()));
        else if (document)
            rebuildTextLater(QMugenOutlineText::of(*document));
        // A document gone meanwhile has nothing to show.
    }
}

namespace {

// Reads sections into two empty roots: a text whole, or in pieces that each
// start at a header, one after the other. Nodes come from the shared pools
// on the window's thread (pooled) and from the heap on any other.
class TreeBuilder
{
public:
    TreeBuilder(QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, bool pooled)
        : m_sectionRoot(sectionRoot)
        , m_varRoot(varRoot)
        , m_pooled(pooled)
    {
        const int sizes[2] = {QMugenSyntaxHierarchy::IntegerVariables, QMugenSyntaxHierarchy::FloatVariables};
        for (int g = 0; g < 2; ++g) {
            groups[g] = takeVarNode();
            groups[g]->index = g;
            m_varRoot->append(groups[g]);
            for (int n = 0; n < sizes[g]; ++n) {
                QMugenVarNode *variable = takeVarNode();
                variable->index = n;
                groups[g]->append(variable);
            }
        }
    }

    // Reads the sections from where the walk stands to the end of its text.
    void read(LineWalker &walk);

    // Distinct command names so far.
    int uniqueCommands = 0;

private:
    QMugenOutlineNode *takeOutlineNode() const { return m_pooled ? ::takeOutlineNode() : new QMugenOutlineNode; }
    QMugenVarNode *takeVarNode() const { return m_pooled ? ::takeVarNode() : new QMugenVarNode; }
    void dropOutlineNode(QMugenOutlineNode *node) const
    {
        if (m_pooled)
            outlineNodePool().release(node);
        else
            delete node;
    }
    // The one copy of a controller type among the rows of this build: a
    // few dozen names stand for thousands of rows.
    QString sharedType(const QString &type)
    {
        const auto known = m_types.constFind(type);
        if (known != m_types.constEnd())
            return *known;
        m_types.insert(type);
        return type;
    }

    QMugenOutlineNode *const m_sectionRoot;
    QMugenVarNode *const m_varRoot;
    const bool m_pooled;
    QMugenVarNode *groups[2];
    QMugenOutlineNode *stateDef = nullptr;
    QMugenOutlineNode *commands = nullptr;
    QSet<QString> commandNames;
    QSet<QString> m_types;
};

void TreeBuilder::read(LineWalker &walk)
{
    const int IntegerVariables = QMugenSyntaxHierarchy::IntegerVariables;
    static const QRegularExpression assignment(QStringLiteral("var\\s*\\(\\s*(\\d{1,3})\\s*\\)\\s*:="));

    while (walk.token != QTokenizer::End && walk.token != QTokenizer::LeftBracket)
        walk.nextLine();

    while (walk.token == QTokenizer::LeftBracket) {
        QMugenOutlineNode *section = takeOutlineNode();
        section->line = walk.line();
        const QString comment = walk.headerComment();
        QString first;
        QString rest;
        if (!walk.atLineEnd()) {
            walk.next();
            if (!walk.atLineEnd()) {
                first = walk.tokens.text();
                walk.token = walk.tokens.readUntil(rest, QLatin1Char(']'));
                walk.headerRanOut = walk.headerRanOut || walk.token == QTokenizer::End;
                // A header without its ']' ends at its own line all the same.
                const qsizetype feed = rest.indexOf(QLatin1Char('\n'));
                if (feed >= 0)
                    rest.truncate(feed);
                rest = rest.trimmed();
            }
        }
        if (!comment.isEmpty() && !rest.endsWith(comment)) {
            rest += QLatin1String(" - ") + comment;
            rest.squeeze();
        }
        walk.nextLine();

        if (sameWord(first, "state")) {
            QMugenOutlineNode *owner = stateDef ? stateDef : m_sectionRoot;
            section->title = rest;
            owner->append(section);
            bool setter = false;
            bool range = false;
            bool floats = false;
            QList<int> numbers;
            while (walk.token == QTokenizer::Identifier) {
                const QString key = walk.tokens.text();
                walk.next();
                if (sameWord(key, "type")) {
                    if (walk.token == QTokenizer::Equal && walk.next() == QTokenizer::Identifier) {
                        section->type = sharedType(walk.tokens.text().toLower());
                        setter = section->type == QLatin1String("varset")
                            || section->type == QLatin1String("varadd")
                            || section->type == QLatin1String("varrandom")
                            || section->type == QLatin1String("parentvarset")
                            || section->type == QLatin1String("parentvaradd");
                        range = section->type == QLatin1String("varrangeset");
                    }
                    walk.nextLine();
                    continue;
                }
                if (setter && numbers.isEmpty()) {
                    const bool call = sameWord(key, "var") || sameWord(key, "fvar");
                    const bool shortForm = sameWord(key, "v") || sameWord(key, "fv");
                    if ((call && walk.token == QTokenizer::LeftParen)
                        || (shortForm && walk.token == QTokenizer::Equal)) {
                        if (walk.next() == QTokenizer::Integer) {
                            numbers.append(walk.tokens.toInt());
                            floats = key.startsWith(QLatin1Char('f'), Qt::CaseInsensitive);
                        }
                    }
                } else if (range) {
                    if (sameWord(key, "first") && numbers.isEmpty() && walk.token == QTokenizer::Equal) {
                        if (walk.next() == QTokenizer::Integer)
                            numbers.append(walk.tokens.toInt());
                    } else if (sameWord(key, "last") && numbers.size() == 1
                               && walk.token == QTokenizer::Equal) {
                        if (walk.next() == QTokenizer::Integer) {
                            const int last = walk.tokens.toInt();
                            // Bounded by the larger group: numbers beyond it are dropped anyway.
                            for (int n = numbers.first() + 1; n <= last && n < IntegerVariables; ++n)
                                numbers.append(n);
                        }
                    } else if (sameWord(key, "fvalue") && numbers.isEmpty()) {
                        floats = true;
                    }
                }
                // Any line may assign a variable inside an expression.
                const QString line = walk.restOfLine();
                qsizetype from = 0;
                for (;;) {
                    const QRegularExpressionMatch match = assignment.match(line, from);
                    if (!match.hasMatch())
                        break;
                    numbers.append(match.captured(1).toInt());
                    from = match.capturedStart() + 6;
                }
            }
            QMugenVarNode *group = groups[floats ? 1 : 0];
            for (const int number : std::as_const(numbers)) {
                if (number < 0 || number >= group->children.size())
                    continue;
                QMugenVarNode *variable = group->children.at(number);
                bool known = false;
                for (const QMugenVarNode *use : std::as_const(variable->children))
                    known = known || use->stateDef == owner;
                if (known)
                    continue;
                QMugenVarNode *use = takeVarNode();
                use->stateDef = owner;
                variable->append(use);
            }
        } else if (sameWord(first, "command")) {
            if (!commands) {
                commands = takeOutlineNode();
                commands->type = QStringLiteral("commands");
                commands->title = QCoreApplication::translate("QMugenSyntaxHierarchy", "Commands");
                commands->line = section->line;
                m_sectionRoot->append(commands);
            }
            section->type = QStringLiteral("command");
            commands->append(section);
            while (walk.token == QTokenizer::Identifier) {
                const QString key = walk.tokens.text();
                walk.next();
                if (sameWord(key, "name")) {
                    if (walk.token == QTokenizer::Equal && walk.next() == QTokenizer::String)
                        section->title = walk.tokens.text();
                    walk.nextLine();
                    break;
                }
                walk.nextLine();
            }
            if (!commandNames.contains(section->title)) {
                commandNames.insert(section->title);
                ++uniqueCommands;
            }
        } else if (sameWord(first, "begin")) {
            section->type = QStringLiteral("anim");
            section->title = rest.isEmpty() ? first : first + QLatin1Char(' ') + rest;
            m_sectionRoot->append(section);
        } else if (sameWord(first, "statedef")) {
            section->type = QStringLiteral("s");
            section->title = rest;
            m_sectionRoot->append(section);
            stateDef = section;
            while (walk.token == QTokenizer::Identifier) {
                const QString key = walk.tokens.text();
                walk.next();
                if (sameWord(key, "type")) {
                    if (walk.token == QTokenizer::Equal && walk.next() == QTokenizer::Identifier)
                        section->type = sharedType(walk.tokens.text().toLower());
                    walk.nextLine();
                    break;
                }
                walk.nextLine();
            }
        } else {
            const bool constants = sameWord(first, "data") || sameWord(first, "size")
                || sameWord(first, "velocity") || sameWord(first, "movement");
            const bool quotes = first.endsWith(QLatin1String("quotes"), Qt::CaseInsensitive);
            const bool info = sameWord(first, "info");
            section->type = constants ? QStringLiteral("const")
                : quotes ? QStringLiteral("quote")
                : info ? QStringLiteral("info") : sharedType(first.toLower());
            section->title = first;
            m_sectionRoot->append(section);
            while (walk.token == QTokenizer::Identifier) {
                QMugenOutlineNode *row = takeOutlineNode();
                row->title = walk.tokens.text();
                row->line = walk.line();
                walk.next();
                if (quotes) {
                    if (walk.token == QTokenizer::Equal && walk.next() == QTokenizer::String) {
                        row->title = walk.tokens.text();
                        section->append(row);
                    } else {
                        dropOutlineNode(row);
                    }
                    walk.nextLine();
                    continue;
                }
                section->append(row);
                if (constants) {
                    // The engine reads the word after the key without looking at it.
                    walk.next();
                    row->value = valueFrom(walk);
                } else if (walk.token == QTokenizer::Equal) {
                    walk.next();
                    row->value = valueFrom(walk);
                } else {
                    walk.nextLine();
                }
            }
        }
        while (walk.token != QTokenizer::End && walk.token != QTokenizer::LeftBracket)
            walk.nextLine();
    }
}

void buildTrees(const QString &text, QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, int *uniqueCommands,
                bool pooled)
{
    TreeBuilder builder(sectionRoot, varRoot, pooled);
    LineWalker walk(text);
    builder.read(walk);
    *uniqueCommands = builder.uniqueCommands;
}

// About the size of the pieces a UTF-8 text is read in.
constexpr qsizetype PieceBytes = 64 * 1024;

// Where the piece of utf8 that starts at from ends: at the start of the
// first line from about PieceBytes on whose first character other than
// blanks opens a header, or at size.
qsizetype pieceEnd(const QByteArray &utf8, qsizetype from, qsizetype size)
{
    qsizetype at = from + PieceBytes;
    while (at < size) {
        const qsizetype feed = utf8.indexOf('\n', at);
        if (feed < 0 || feed >= size)
            return size;
        qsizetype first = feed + 1;
        while (first < size && (utf8.at(first) == ' ' || utf8.at(first) == '\t' || utf8.at(first) == '\r'))
            ++first;
        if (first < size && utf8.at(first) == '[')
            return feed + 1;
        at = feed + 1;
    }
    return size;
}

// The piece of utf8 from from to end in UTF-16.
QString decoded(const QByteArray &utf8, qsizetype from, qsizetype end)
{
    QString piece = QString::fromUtf8(utf8.constData() + from, end - from);
    // The conversion drops a byte order mark at the start, where the
    // tokenizer reads it as a character of its own.
    if (from == 0 && utf8.startsWith("\xEF\xBB\xBF") && !piece.startsWith(QChar(0xFEFF)))
        piece.prepend(QChar(0xFEFF));
    return piece;
}

// Reads a UTF-8 text a piece at a time, so that no more than a piece is ever
// held in UTF-16 besides it. The walk of the whole text stands on each
// piece's first header at its line start, as the walk of the piece does, and
// reads each piece the same: the lines are the same and the comment before
// that header is carried over. Only a string or a header without its ']'
// that goes on past a piece's end would read differently; then the text is
// read whole.
void buildTrees(const QMugenOutlineText &text, QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot,
                int *uniqueCommands, bool pooled)
{
    if (text.wide) {
        buildTrees(text.text, sectionRoot, varRoot, uniqueCommands, pooled);
        return;
    }
    const QByteArray utf8 = text.utf8();
    // The tokenizer ends a text at its first U+0000, which UTF-8 keeps as a 0 byte.
    qsizetype size = utf8.indexOf('\0');
    if (size < 0)
        size = utf8.size();
    {
        TreeBuilder builder(sectionRoot, varRoot, pooled);
        qsizetype from = 0;
        int firstLine = 1;
        QString comment;
        bool carried = false;
        for (;;) {
            const qsizetype end = pieceEnd(utf8, from, size);
            LineWalker walk(decoded(utf8, from, end), firstLine);
            walk.carried = carried;
            walk.carriedComment = comment;
            builder.read(walk);
            if (end >= size) {
                *uniqueCommands = builder.uniqueCommands;
                return;
            }
            // A line feed inside a string is not counted as a new line.
            const int feeds = int(std::count(utf8.constData() + from, utf8.constData() + end, '\n'));
            if (walk.headerRanOut || walk.tokens.line() != feeds + 1)
                break;
            comment = walk.tokens.readTextTrimmed();
            carried = true;
            firstLine += feeds;
            from = end;
        }
    }
    clearChildren(sectionRoot, varRoot, pooled);
    buildTrees(decoded(utf8, 0, size), sectionRoot, varRoot, uniqueCommands, pooled);
}

} // namespace

QMugenOutlineText QMugenOutlineText::of(const QTextDocument &document)
{
    QMugenOutlineText copy = of(QSyntaxHierarchy::documentText(document));
    const qsizetype size = copy.text.size();
    char16_t *units = reinterpret_cast<char16_t *>(copy.text.data());
    // UTF-8 goes into the copy's own buffer, the bytes of a character
    // written after its units are read. A character beyond U+07FF takes
    // three bytes for two, which the ASCII before it must make up for: the
    // first pass makes sure that no write overtakes the reading (a text
    // opening with a byte order mark stays UTF-16, as does one with a lone
    // surrogate).
    const auto step = [units, size](qsizetype i, int *read) {
        const char16_t unit = units[i];
        *read = 1;
        if (unit < 0x80)
            return 1;
        if (unit < 0x800)
            return 2;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            *read = 2;
            return 4;
        }
        return QChar::isSurrogate(unit) ? 0 : 3;
    };
    qsizetype out = 0;
    for (qsizetype i = 0; i < size;) {
        int read = 0;
        const int bytes = step(i, &read);
        if (bytes == 0 || out + bytes > 2 * (i + read))
            return copy;
        out += bytes;
        i += read;
    }
    char *bytes = reinterpret_cast<char *>(units);
    out = 0;
    for (qsizetype i = 0; i < size;) {
        int read = 0;
        const int count = step(i, &read);
        const char32_t code = read == 2 ? QChar::surrogateToUcs4(units[i], units[i + 1]) : units[i];
        i += read;
        switch (count) {
        case 1:
            bytes[out++] = char(code);
            break;
        case 2:
            bytes[out++] = char(0xC0 | (code >> 6));
            bytes[out++] = char(0x80 | (code & 0x3F));
            break;
        case 3:
            bytes[out++] = char(0xE0 | (code >> 12));
            bytes[out++] = char(0x80 | ((code >> 6) & 0x3F));
            bytes[out++] = char(0x80 | (code & 0x3F));
            break;
        default:
            bytes[out++] = char(0xF0 | (code >> 18));
            bytes[out++] = char(0x80 | ((code >> 12) & 0x3F));
            bytes[out++] = char(0x80 | ((code >> 6) & 0x3F));
            bytes[out++] = char(0x80 | (code & 0x3F));
            break;
        }
    }
    copy.text.resize((out + 1) / 2);
    copy.text.squeeze();
    copy.utf8Size = out;
    copy.wide = false;
    return copy;
}
