#ifndef QJOINTUNDO_H
#define QJOINTUNDO_H

#include <QList>

#include <functional>

class QTextDocument;

// Undo steps of several documents that one action made together (a script
// run that edited several texts): one Undo or Redo in an editor that shows
// one of the documents takes the action back, or does it again, in the others
// too, as long as that step is still each one's next: each stands where the
// action left it (or where taking it back did), also when undo and redo of
// later steps brought it back there. An editor that shows a
// document the action left alone (a bystander, unchanged since) takes it
// back or does it again in the documents it edited.
class QJointUndo
{
public:
    // Each document's last undo step belongs to one action; besides are
    // documents of the same work the action did not edit (duplicates of
    // documents are ignored). Nothing is recorded unless there are at least
    // two documents in all, one of them edited.
    static void record(const QList<QTextDocument *> &documents, const QList<QTextDocument *> &besides = {});
    // When document's last undo step is one of a recorded action: undoes it
    // in document through undoOwn (the view's own undo, which moves its
    // cursor), then in every other document of the action that accept admits
    // and whose last undo step it still is. When document is a bystander of
    // the newest action that is still to be undone and is unchanged since,
    // undoes it in the edited documents accept admits. False, nothing done,
    // otherwise (also when accept admits none of them).
    static bool undo(QTextDocument *document, const std::function<bool(const QTextDocument *)> &accept,
                     const std::function<void()> &undoOwn);
    // The same for a step undone that way and not yet done again.
    static bool redo(QTextDocument *document, const std::function<bool(const QTextDocument *)> &accept,
                     const std::function<void()> &redoOwn);
    // Whether undo (redo: redo) of document would find an action to take
    // back (do again), before any accept is asked: a view's Undo and Redo
    // keys then go to the window's commands. False for null.
    static bool pending(const QTextDocument *document, bool redo = false);
};

#endif // QJOINTUNDO_H
