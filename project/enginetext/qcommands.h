#ifndef QCOMMANDS_H
#define QCOMMANDS_H

#include "enginetext/qcommand.h"
#include "enginetext/qcommandsorg.h"
#include "enginetext/qsyntaxtexteditor.h"

// The command file of a character. The text is the only store: the list of
// [Command] groups follows the analysis of the text, and every operation on
// the list edits the text.
class QCommands : public QSyntaxTextEditor
{
    Q_OBJECT
public:
    explicit QCommands(QProjectFileOwner *project);
    ~QCommands() override;

    Q_INVOKABLE uint count() const { return uint(organizer.commands.size()); }
    // Null when i is out of range.
    Q_INVOKABLE QCommand *at(uint i) const;

    // Appends a new [Command] group at the end of the text; returns it.
    Q_INVOKABLE QCommand *add();
    // Inserts a new [Command] group above command i (above its naming
    // comment); returns it. Appends when i is out of range.
    Q_INVOKABLE QCommand *insert(uint i);
    // The operations below do nothing when an index is out of range.
    Q_INVOKABLE void remove(uint i);
    // Puts a copy of command i's lines directly below it.
    Q_INVOKABLE void duplicate(uint i);
    // Command i ends at index j; its naming comment and the lines down to the
    // next group travel with it.
    Q_INVOKABLE void move(uint i, uint j);
    // The first index from start on whose "name" is name (case-sensitive);
    // -1 when none or start is out of range.
    Q_INVOKABLE int find(uint start, const QString &name) const;
    // Orders the commands longest first by weighted length, keeping the
    // order of equal lengths; one undo step.
    Q_INVOKABLE void autoOrganize();

    void elementsChanged(QList<QTextElementChange> &changes) override;

    QCommandsOrg organizer;

private:
    // Inserts whole lines at position so that they start and end on lines of
    // their own, whether or not the text ends with a line break.
    void insertLines(int position, QString lines);
    QString linesOf(const QCommand *command);
};

// Registers the recognisers of the command files; run once at program start,
// after the DEF and AIR vocabularies and before the common recognisers.
void registerCommandElements();
// Deletes every pooled command group and command line; run at the end, when
// no command file is left.
void releaseCommandElementPool();

#endif // QCOMMANDS_H
