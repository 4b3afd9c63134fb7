#include "outline/qmugenoutlinereader.h"

#include "outline/qmugenoutlinenode.h"
#include "text/qsyntaxhierarchy.h"
#include "text/qtokenizer.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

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
        const int sizes[2] = {OutlineIntegerVariables, OutlineFloatVariables};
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
    const int IntegerVariables = OutlineIntegerVariables;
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

// The UTF-16 units of a document's text packed into UTF-8 at a time.
constexpr qsizetype PackUnits = 32 * 1024;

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

} // namespace

// Reads a UTF-8 text a piece at a time, so that no more than a piece is ever
// held in UTF-16 besides it. The walk of the whole text stands on each
// piece's first header at its line start, as the walk of the piece does, and
// reads each piece the same: the lines are the same and the comment before
// that header is carried over. Only a string or a header without its ']'
// that goes on past a piece's end would read differently; then the text is
// read whole.
void buildOutlineTrees(const QMugenOutlineText &text, QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot,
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
    clearOutlineChildren(sectionRoot, varRoot, pooled);
    buildTrees(decoded(utf8, 0, size), sectionRoot, varRoot, uniqueCommands, pooled);
}

// Frees the rows below both roots, back to the pools or to the heap; the
// roots stay, childless.
void clearOutlineChildren(QMugenOutlineNode *sectionRoot, QMugenVarNode *varRoot, bool pooled)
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

QMugenOutlineText QMugenOutlineText::of(const QTextDocument &document)
{
    // The document is copied whole: a read by lines or by cursor selections
    // looks up each line's or fragment's place anew and takes about ten
    // times as long, and a cursor moved through the text lays out (and
    // colours) the line it stops on.
    QMugenOutlineText copy = of(QSyntaxHierarchy::documentText(document));
    // The tokenizer reads a byte order mark at the start as a character of
    // its own, which the UTF-8 reading would have to put back.
    if (copy.text.startsWith(QChar::ByteOrderMark))
        return copy;
    const qsizetype size = copy.text.size();
    QChar *units = copy.text.data();
    char *bytes = reinterpret_cast<char *>(units);
    // Each piece is encoded aside, then written over the units already
    // read: the copy's own buffer takes the UTF-8, no second buffer of the
    // whole text is needed.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray piece(encoder.requiredSpace(PackUnits), Qt::Uninitialized);
    qsizetype out = 0;
    for (qsizetype from = 0; from < size;) {
        qsizetype end = std::min(size, from + PackUnits);
        // A surrogate pair is encoded whole, in one piece.
        if (end < size && units[end - 1].isHighSurrogate())
            --end;
        const char *written = encoder.appendToBuffer(piece.data(), QStringView(units + from, end - from));
        const qsizetype count = written - piece.constData();
        // A lone surrogate has no UTF-8; bytes that would reach the units
        // not read yet (characters beyond U+07FF take three bytes for one
        // unit) cannot go in place. Such a text stays UTF-16, read anew
        // once pieces have been written over it.
        if (encoder.hasError() || out + count > 2 * end) {
            if (from == 0)
                return copy;
            copy = QMugenOutlineText();
            return of(QSyntaxHierarchy::documentText(document));
        }
        memcpy(bytes + out, piece.constData(), size_t(count));
        out += count;
        from = end;
    }
    copy.text.resize((out + 1) / 2);
    copy.text.squeeze();
    copy.utf8Size = out;
    copy.wide = false;
    return copy;
}
