/*
 * Keeps a list of command groups in step with the text of a command file and offers list
 * operations that work by editing that text. add, insert, duplicate, move and remove never touch
 * the list themselves; elementsChanged updates the organizer when commands are added to or removed
 * from the text. Several operations read the list right after an edit, so they depend on that
 * update having taken place by then. linesOf and insertLines share editCursor, and move also uses
 * the selection linesOf leaves there.
 */
#include "enginetext/qcommands.h"

#include "enginetext/qcommandparam.h"
#include "core/qengineversion.h"
#include "text/qgroupparam.h"

#include <QTextDocument>

QCommands::QCommands(QProjectFileOwner *project)
    // The engine-language checks follow 1.1 until the DEF hands over its version.
    : QSyntaxTextEditor(project, FileCMD, true, engineVersion(1, 1), true)
    , organizer(this)
{
    enableElements(true, NameComment, QTextElementSubType::None);
    enableElements(true, Command, QTextElementSubType::None);
    enableElements(true, Parameter, QTextElementSubType::ValueString);
    enableElements(true, Parameter, QTextElementSubType::ValueCommand);
}

QCommands::~QCommands()
{
    // Every element goes back to its pool now, so that the command objects
    // this file used are among the free ones trimmed below.
    QElementCursor all(this);
    // This must happen in the destructor body, while the organizer and this class's
    // elementsChanged are still there.
    all.cursor.select(QTextCursor::Document);
    QElementTextEditor::removeText(all);
    QCommand::pool().releaseFree();
    QCommandParam::pool().releaseFree();
    trimTextElementPools();
}

QCommand *QCommands::at(uint i) const
{
    return i < count() ? organizer.commands.at(int(i)) : nullptr;
}

QCommand *QCommands::add()
{
    appendLine(QStringLiteral("[Command]\n"));
    return organizer.commands.isEmpty() ? nullptr : organizer.commands.last();
}

QCommand *QCommands::insert(uint i)
{
    if (i >= count())
        return add();
    insertLineBefore(organizer.commands.at(int(i)), QStringLiteral("[Command]\n"), false);
    // The new group has taken index i, and the command that was there is now at i + 1.
    return at(i);
}

void QCommands::remove(uint i)
{
    if (QCommand *command = at(i))
        command->remove(true);
}

QString QCommands::linesOf(const QCommand *command)
{
    // The selection stays in editCursor after the return, and move cuts exactly that range.
    // selectedText marks line ends with paragraph separators, which are turned into line breaks
    // for reinsertion.
    command->select(editCursor);
    QString text = editCursor.cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void QCommands::insertLines(int position, QString lines)
{
    // The character count includes the document's closing paragraph separator, so the last cursor
    // position is one less: for "ab" the count is 3 and the end is 2.
    const int end = document->characterCount() - 1;
    position = qBound(0, position, end);
    const bool atLineStart = position == 0 || document->characterAt(position - 1) == QChar::ParagraphSeparator;
    const bool atEnd = position == end;
    // Without this break the last inserted line would run into the line that follows the position.
    if (!atEnd && !lines.endsWith(QLatin1Char('\n')))
        lines += QLatin1Char('\n');
    if (!atLineStart) {
        // The text ends without a line break: the lines go below its last
        // line, and the text still ends without one.
        if (lines.endsWith(QLatin1Char('\n')))
            lines.chop(1);
        // Inserting "X" and a break at the end of "ab" puts the break in front instead, so "X"
        // gets its own line and no empty line is left below it.
        lines.prepend(QLatin1Char('\n'));
    }
    editCursor.cursor.setPosition(position);
    QElementTextEditor::insertText(editCursor, lines);
}

void QCommands::duplicate(uint i)
{
    QCommand *command = at(i);
    if (!command)
        return;
    const QString lines = linesOf(command);
    QTextElement *next = command->findNext(Command, 0);
    insertLines(next ? next->startPosition() : command->endPosition(), lines);
}

void QCommands::move(uint i, uint j)
{
    const uint oldCount = count();
    if (i >= oldCount || j >= oldCount || i == j)
        return;
    beginEdit();
    // The lines are copied before the cut selection is widened, so the break that may be added to
    // the cut does not end up in the copy.
    const QString lines = linesOf(organizer.commands.at(int(i)));
    // A text that ends without a line break keeps ending so: the break above
    // a command cut from its end goes with it.
    QTextCursor &cut = editCursor.cursor;
    const int end = document->characterCount() - 1;
    if (cut.selectionEnd() == end && cut.selectionStart() > 0
        && document->characterAt(end - 1) != QChar::ParagraphSeparator) {
        const int start = cut.selectionStart();
        cut.setPosition(start - 1);
        cut.setPosition(end, QTextCursor::KeepAnchor);
    }
    QElementTextEditor::removeText(editCursor);
    int position;
    // j is applied to the list as it stands after the cut. With A, B, C, move(0, 2) leaves B, C;
    // index 2 is past the end, so A goes below C. move(2, 0) leaves A, B and puts C above A.
    if (j < count())
        position = at(j)->startPosition();
    else if (count() > 0)
        position = organizer.commands.last()->endPosition();
    else
        position = document->characterCount() - 1;
    insertLines(position, lines);
    endEdit();
}

int QCommands::find(uint start, const QString &name) const
{
    for (uint i = start; i < count(); ++i) {
        if (organizer.commands.at(int(i))->name(false) == name)
            return int(i);
    }
    return -1;
}

void QCommands::autoOrganize()
{
    if (count() < 2)
        return;
    beginEdit();
    // A stable insertion sort: the commands above i are already in order, and command i moves
    // above the first one that is strictly shorter. Lengths 1, 3, 1, 5 become 3, 1, 1, 5 and then
    // 5, 3, 1, 1. The outer edit encloses the edits of the single moves.
    for (uint i = 1; i < count(); ++i) {
        const int length = at(i)->length();
        for (uint k = 0; k < i; ++k) {
            if (at(k)->length() < length) {
                move(i, k);
                break;
            }
        }
    }
    endEdit();
}

void QCommands::elementsChanged(QList<QTextElementChange> &changes)
{
    // The base class handles the changes first; the loop below then sees the list as the base
    // class left it.
    QSyntaxTextEditor::elementsChanged(changes);

    QList<QCommand *> &commands = organizer.commands;
    for (const QTextElementChange &change : std::as_const(changes)) {
        QTextElement *element = change.element;
        if (element->type() == Command) {
            auto *command = static_cast<QCommand *>(element);
            if (change.kind == QTextElementChangeKind::Removed) {
                const int row = commands.indexOf(command);
                if (row >= 0)
                    organizer.takeRow(row);
            } else if (change.kind == QTextElementChangeKind::Added && !organizer.listed.contains(command)) {
                // New commands of one run arrive top-down; one placed before
                // others of the same run goes above the first listed command
                // below it, so the list stays in document order.
                int row = commands.size();
                const QCommand *last = commands.isEmpty() ? nullptr : commands.last();
                const bool belowAll = !last
                    || (last->valid && last->firstBlock.blockNumber() < command->firstBlock.blockNumber());
                if (!belowAll) {
                    // With A and D listed and B and C added between them, B skips the unlisted C,
                    // finds D at row 1 and goes there; C then finds D at row 2. If no listed
                    // command follows, the row stays at the end of the list.
                    for (QTextElement *next = command->findNext(Command, 0); next;
                         next = next->findNext(Command, 0)) {
                        if (organizer.listed.contains(static_cast<QCommand *>(next))) {
                            row = commands.indexOf(static_cast<QCommand *>(next));
                            break;
                        }
                    }
                }
                organizer.insertRow(row, command);
            }
        } else if (element->type() == Parameter && change.kind == QTextElementChangeKind::Updated
                   && element->subType() == QTextElementSubType::ValueString) {
            auto *param = static_cast<QGroupParam *>(element);
            // A changed "name" value leaves the order alone but alters what the row shows, so only
            // that row is reported. The type check on the group is what makes the cast below
            // valid.
            if (param->name() == QLatin1String("name") && param->group && param->group->valid
                && param->group->type() == Command) {
                const int row = commands.indexOf(static_cast<QCommand *>(param->group));
                if (row >= 0)
                    organizer.rowChanged(row);
            }
        }
    }
}

void registerCommandElements()
{
    // The second recogniser ties the "command" parameter to QCommandParam, the class that
    // commandParam in QCommand casts to.
    registerTextElement(new CmdReg);
    registerTextElement(new ParamReg<QCommandParam>(QStringLiteral("command"), ParamCommand,
                                                    QTextElementSubType::ValueCommand));
}

void releaseCommandElementPool()
{
    QCommand::pool().destroyAll();
    QCommandParam::pool().destroyAll();
}
