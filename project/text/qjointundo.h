#ifndef QJOINTUNDO_H
#define QJOINTUNDO_H

#include <QList>

#include <functional>

class QTextDocument;

// Undo steps of several documents that one action made together (a script
// run that edited several texts): one Undo or Redo in an editor that shows
// one of the documents takes the action back, or does it again, in the others
// too, as long as that step is still each one's next.
class QJointUndo
{
public:
    // Each document's last undo step belongs to one action. Fewer than two
    // documents record nothing.
    static void record(const QList<QTextDocument *> &documents);
    // When document's last undo step is one of a recorded action: undoes it
    // in document through undoOwn (the view's own undo, which moves its
    // cursor), then in every other document of the action that accept admits
    // and whose last undo step it still is. False, nothing done, otherwise.
    static bool undo(QTextDocument *document, const std::function<bool(const QTextDocument *)> &accept,
                     const std::function<void()> &undoOwn);
    // The same for a step undone that way and not yet done again.
    static bool redo(QTextDocument *document, const std::function<bool(const QTextDocument *)> &accept,
                     const std::function<void()> &redoOwn);
};

#endif // QJOINTUNDO_H
