#include "text/qjointundo.h"

#include <QPointer>
#include <QTextDocument>

#include <vector>

namespace {

// Where a document stands right after the action (undo) or right after it
// was taken back (redo): another edit, typed or undone, moves the document
// off both.
struct Mark
{
    int steps = -1;
    int revision = -1;

    static Mark of(const QTextDocument *document) { return {document->availableUndoSteps(), document->revision()}; }
    bool at(const QTextDocument *document) const
    {
        return steps == document->availableUndoSteps() && revision == document->revision();
    }
};

struct Member
{
    QPointer<QTextDocument> document;
    Mark done;
    Mark undone;
};

using Action = std::vector<Member>;

std::vector<Action> &actions()
{
    static std::vector<Action> list;
    return list;
}

// The actions of documents that are gone, and the oldest beyond a few dozen:
// an action that old is buried under other steps anyway.
void prune()
{
    std::vector<Action> &list = actions();
    for (auto it = list.begin(); it != list.end();) {
        int alive = 0;
        for (const Member &member : *it)
            alive += member.document ? 1 : 0;
        it = alive < 2 ? list.erase(it) : it + 1;
    }
    constexpr size_t kept = 64;
    if (list.size() > kept)
        list.erase(list.begin(), list.begin() + std::ptrdiff_t(list.size() - kept));
}

bool step(QTextDocument *document, const std::function<bool(const QTextDocument *)> &accept,
          const std::function<void()> &own, bool undo)
{
    if (!document)
        return false;
    std::vector<Action> &list = actions();
    // The newest action first: a document's latest step is the one that counts.
    for (auto action = list.rbegin(); action != list.rend(); ++action) {
        auto self = action->begin();
        for (; self != action->end(); ++self) {
            if (self->document == document)
                break;
        }
        if (self == action->end())
            continue;
        const Mark &from = undo ? self->done : self->undone;
        if (!from.at(document) || (!undo && document->availableRedoSteps() == 0))
            continue;
        for (Member &member : *action) {
            QTextDocument *other = member.document;
            const bool mine = other == document;
            if (!other || (!mine && !accept(other)))
                continue;
            if (!(undo ? member.done : member.undone).at(other))
                continue;
            if (mine)
                own();
            else if (undo)
                other->undo();
            else
                other->redo();
            (undo ? member.undone : member.done) = Mark::of(other);
        }
        return true;
    }
    return false;
}

} // namespace

void QJointUndo::record(const QList<QTextDocument *> &documents)
{
    if (documents.size() < 2)
        return;
    Action action;
    for (QTextDocument *document : documents)
        action.push_back({document, Mark::of(document), Mark()});
    actions().push_back(std::move(action));
    prune();
}

bool QJointUndo::undo(QTextDocument *document, const std::function<bool(const QTextDocument *)> &accept,
                      const std::function<void()> &undoOwn)
{
    prune();
    return step(document, accept, undoOwn, true);
}

bool QJointUndo::redo(QTextDocument *document, const std::function<bool(const QTextDocument *)> &accept,
                      const std::function<void()> &redoOwn)
{
    prune();
    return step(document, accept, redoOwn, false);
}
