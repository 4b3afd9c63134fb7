#include "text/qjointundo.h"

#include <QHashFunctions>
#include <QPointer>
#include <QTextDocument>

#include <utility>
#include <vector>

namespace {

// Where a document stands right after the action (undo) or right after it
// was taken back (redo): its place in its undo history and its text there.
// Undo and redo bring a document back to a mark (its revision counter moves
// on all the same, so the text decides); another edit, typed or one that
// replaced the steps undone, leaves it off.
struct Mark
{
    int steps = -1;
    int revision = -1;
    qsizetype length = -1;
    size_t text = 0;

    static Mark of(const QTextDocument *document)
    {
        const QString now = document->toRawText();
        return {document->availableUndoSteps(), document->revision(), now.size(), qHash(now)};
    }
    bool at(const QTextDocument *document) const
    {
        if (steps != document->availableUndoSteps())
            return false;
        // Untouched since: no need to read the text.
        if (revision == document->revision())
            return true;
        const QString now = document->toRawText();
        return now.size() == length && qHash(now) == text;
    }
};

struct Member
{
    QPointer<QTextDocument> document;
    // A document the action edited; a bystander's marks are both where it
    // stood when the action was recorded.
    bool edited = true;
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
        int edited = 0;
        for (const Member &member : *it) {
            alive += member.document ? 1 : 0;
            edited += member.document && member.edited ? 1 : 0;
        }
        it = alive < 2 || edited < 1 ? list.erase(it) : it + 1;
    }
    constexpr size_t kept = 64;
    if (list.size() > kept)
        list.erase(list.begin(), list.begin() + std::ptrdiff_t(list.size() - kept));
}

// Whether an edited member other than self stands where the step starts
// from (and, for a redo, has a step to do again).
bool othersReady(const Action &action, const Member &self, bool undo)
{
    for (const Member &member : action) {
        const QTextDocument *other = member.document;
        if (&member == &self || !other || !member.edited)
            continue;
        if ((undo ? member.done : member.undone).at(other) && (undo || other->availableRedoSteps() > 0))
            return true;
    }
    return false;
}

// The newest action whose step document would take back (undo) or do again,
// and document's member in it; null when there is none.
std::pair<Action *, Member *> findStep(const QTextDocument *document, bool undo)
{
    if (!document)
        return {nullptr, nullptr};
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
        if (self->edited) {
            const Mark &from = undo ? self->done : self->undone;
            if (!from.at(document) || (!undo && document->availableRedoSteps() == 0))
                continue;
        } else if (!self->done.at(document) || !othersReady(*action, *self, undo)) {
            continue;
        }
        return {&*action, &*self};
    }
    return {nullptr, nullptr};
}

bool step(QTextDocument *document, const std::function<bool(const QTextDocument *)> &accept,
          const std::function<void()> &own, bool undo)
{
    const auto [action, self] = findStep(document, undo);
    if (!action)
        return false;
    bool done = false;
    for (Member &member : *action) {
        QTextDocument *other = member.document;
        const bool mine = &member == self;
        if (!other || !member.edited || (!mine && !accept(other)))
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
        done = true;
    }
    return done;
}

} // namespace

void QJointUndo::record(const QList<QTextDocument *> &documents, const QList<QTextDocument *> &besides)
{
    Action action;
    const auto add = [&action](QTextDocument *document, bool edited) {
        if (!document)
            return;
        for (const Member &member : action) {
            if (member.document == document)
                return;
        }
        const Mark now = Mark::of(document);
        action.push_back({document, edited, now, edited ? Mark() : now});
    };
    for (QTextDocument *document : documents)
        add(document, true);
    if (action.empty())
        return;
    for (QTextDocument *document : besides)
        add(document, false);
    if (action.size() < 2)
        return;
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

bool QJointUndo::pending(const QTextDocument *document, bool redo)
{
    prune();
    return findStep(document, !redo).first != nullptr;
}
