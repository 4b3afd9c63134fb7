#include "editor/qtexteditor.h"

#include "core/qxmlparser.h"
#include "syntax/qmugensyntaxprocessor.h"
#include "text/qsyntaxformats.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Characters after which the completion popup closes: they end a word.
const QString completionSeparators = QStringLiteral("~!@#$%^&*)_+{}|:\"<>?,./;'[]\\-=");

// Letters, digits and '.' continue a word for the completion keys.
bool isKeyWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.');
}

// Whether the character before the cursor was painted as a comment by the
// document's highlighter.
bool afterComment(const QTextCursor &cursor)
{
    const int column = cursor.positionInBlock() - 1;
    if (column < 0 || !cursor.block().isValid())
        return false;
    const QList<QTextLayout::FormatRange> ranges = QMugenSyntaxProcessor::lineFormats(cursor.block());
    for (const QTextLayout::FormatRange &range : ranges) {
        if (column >= range.start && column < range.start + range.length
            && range.format.hasProperty(QSyntaxFormats::PositionProperty))
            return range.format.intProperty(QSyntaxFormats::PositionProperty) == QSyntaxFormats::Comment;
    }
    return false;
}

// Where the word that ends the context starts: the context's length when it
// ends with no word.
qsizetype trailingWordStart(const QString &context)
{
    qsizetype end = context.size();
    while (end > 0 && (isKeyWordChar(context.at(end - 1)) || context.at(end - 1) == QLatin1Char('_')))
        --end;
    return end;
}

// Whether some word of the list starts with prefix, ignoring case.
bool anyStartsWith(const QAbstractItemModel *model, const QString &prefix)
{
    if (!model)
        return false;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (model->index(row, 0).data().toString().startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// Completion -----------------------------------------------------------------

bool QTextEditor::loadCompleter(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlParser parser(&file);
    if (!parser.readNextElement("completion"))
        return false;
    if (!m_completionOwner || m_completionOwner.use_count() > 1) {
        // Lists shared with other editors stay theirs.
        m_completer->setModel(nullptr);
        m_completionModels.clear();
        m_completionOwner = std::make_shared<QObject>();
    }
    bool open = false;
    QString prefix;
    QStringList words;
    auto store = [&]() {
        if (!open)
            return;
        auto *model = new QStringListModel(words, m_completionOwner.get());
        if (QAbstractItemModel *old = m_completionModels.value(prefix)) {
            if (m_completer->model() == old)
                m_completer->setModel(nullptr);
            delete old;
        }
        m_completionModels.insert(prefix, model);
        words.clear();
    };
    while (!parser.reader.atEnd() && !parser.reader.hasError()) {
        parser.readNext();
        if (parser.token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = parser.reader.name();
        if (name == QLatin1String("model")) {
            store();
            open = true;
            prefix = parser.reader.attributes().value(QLatin1String("prefix")).toString();
        } else if (name == QLatin1String("word") && open) {
            words.append(parser.reader.attributes().value(QLatin1String("value")).toString());
        }
    }
    store();
    parser.showError();
    return true;
}

void QTextEditor::shareCompletion(const QTextEditor &source)
{
    if (&source == this)
        return;
    m_completer->setModel(nullptr);
    m_completionOwner = source.m_completionOwner;
    m_completionModels = source.m_completionModels;
}

QString QTextEditor::matchCompletionKey(const QString &context) const
{
    // The longest key that ends the context wins, so that a specific key
    // ("type=") is not hidden by a shorter, more general one ("=", "").
    QString best;
    bool found = false;
    for (auto it = m_completionModels.cbegin(); it != m_completionModels.cend(); ++it) {
        const QString &key = it.key();
        if (!context.endsWith(key, Qt::CaseInsensitive))
            continue;
        // A key that starts like a word must not be the tail of a longer word;
        // a key that starts with an operator stands on its own.
        if (key.isEmpty() || isKeyWordChar(key.at(0))) {
            const qsizetype before = context.size() - key.size();
            if (before > 0 && isKeyWordChar(context.at(before - 1)))
                continue;
        }
        if (!found || key.size() > best.size()) {
            best = key;
            found = true;
        }
    }
    if (!found && m_completionModels.contains(QString())) {
        // The first word of a line: the list of line starts.
        const qsizetype end = trailingWordStart(context);
        if (end < context.size() && context.left(end).trimmed().isEmpty()) {
            best = QString();
            found = true;
        }
    }
    return found ? (best.isNull() ? QString(QLatin1String("")) : best) : QString();
}

QString QTextEditor::completionContext(const QTextCursor &cursor) const
{
    const int column = cursor.positionInBlock();
    qsizetype longestKey = 0;
    for (auto it = m_completionModels.cbegin(); it != m_completionModels.cend(); ++it)
        longestKey = qMax(longestKey, it.key().size());
    // Keys are matched at the context's end, so a long line is read from
    // near the cursor: enough for the longest key and the character before
    // it. Whether the word there is the first of the line may need the rest.
    const int near = int(longestKey) + 256;
    if (column > 2 * near) {
        QString context = lineTextPart(cursor.block(), column - near, column);
        context.remove(QLatin1Char(' '));
        if (context.size() > longestKey && !context.left(trailingWordStart(context)).trimmed().isEmpty())
            return context;
    }
    QString context = cursor.block().text().left(column);
    context.remove(QLatin1Char(' '));
    return context;
}

QString QTextEditor::completionKey(const QTextCursor &cursor) const
{
    return matchCompletionKey(completionContext(cursor));
}

void QTextEditor::completeAfterKey(QKeyEvent *event)
{
    if (m_completionModels.isEmpty())
        return;
    QString text = event->text();
    // A chord with Control types nothing. Some systems still give it the
    // key's own character (Control+1 comes with "1" under X11), which would
    // read as typing and open the list: there it counts as no text, as it
    // comes where the chord brings none. Control with Alt is AltGr on some
    // keyboards, which types.
    if ((event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier)
        && !text.isEmpty() && text.back().isPrint())
        text.clear();
    // Pressing Control or Shift itself counts as holding it.
    const bool controlOrShift = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        || event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control;
    if (controlOrShift && text.isEmpty())
        return;
    const QTextCursor cursor = textCursor();
    QAbstractItemView *popup = m_completer->popup();
    // A comment is the author's prose: no word list belongs there.
    if (afterComment(cursor)) {
        popup->hide();
        return;
    }
    const QString key = completionKey(cursor);
    const bool matched = !key.isNull();
    if (!matched && !popup->isVisible())
        return;

    QTextCursor word = cursor;
    word.select(QTextCursor::WordUnderCursor);
    const QString prefix = word.selectedText();
    const Qt::KeyboardModifiers others =
        event->modifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    // Only printable text opens or keeps the popup: Return, Tab or Backspace
    // do not, so that a new line never starts with a popup taking the next key.
    const bool show = others == Qt::NoModifier && !text.isEmpty() && text.back().isPrint()
        && !completionSeparators.contains(text.back());
    if (!show) {
        popup->hide();
        return;
    }
    if (matched) {
        QAbstractItemModel *model = m_completionModels.value(key);
        if (m_completer->model() != model)
            m_completer->setModel(model);
    }
    // A popup with nothing to offer would only take the next Return: once
    // the typed word starts no word of the list, it closes.
    if (!prefix.isEmpty() && !anyStartsWith(m_completer->model(), prefix)) {
        popup->hide();
        return;
    }
    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect rect = cursorRect();
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void QTextEditor::insertCompletion(const QString &word)
{
    if (m_completer->widget() != this)
        return;
    const QString prefix = m_completer->completionPrefix();
    QTextCursor cursor = textCursor();
    if (prefix.isEmpty()) {
        cursor.insertText(word);
    } else {
        cursor.movePosition(QTextCursor::Left);
        cursor.movePosition(QTextCursor::EndOfWord);
        if (word.startsWith(prefix, Qt::CaseInsensitive)) {
            // The typed part keeps the case it was typed in.
            cursor.insertText(word.right(word.size() - prefix.size()));
        } else {
            // A word that does not continue what was typed replaces it.
            cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(prefix.size()));
            cursor.insertText(word);
        }
    }
    setTextCursor(cursor);
}
