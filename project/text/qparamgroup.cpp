/*
 * Keeps parameters, group headers and naming comments linked to each other while the element list
 * of a text changes. linkParameterGroups() runs one StructuralPass over the changes: it first maps
 * the runs of removed elements, then repairs the links change by change, and last calls the hooks
 * of the groups concerned. Removed elements must still hang in the list during the pass, because
 * their neighbours are found through them. Links go both ways, from group to member and back, and
 * the helpers change both sides. The pool functions at the end free the elements.
 */
#include "text/qparamgroup.h"

#include "text/qfileparam.h"
#include "text/qintnparam.h"
#include "text/qnamecomment.h"
#include "text/qsingletonparamgroup.h"
#include "text/qstringparam.h"
#include "text/qunknowngroup.h"
#include "text/qversionparam.h"

#include <QHash>

// Adds both header bits to the type, which lets asHeader() and asParamGroup() sort elements out by
// flags before casting.
uint QParamGroup::flags() const
{
    return uint(type()) | GroupHeader | ParamGroup;
}

void QParamGroup::parametersDetached(QList<QGroupParam *> &)
{
}

void QParamGroup::parametersAttached(QList<QGroupParam *> &)
{
}

QGroupParam *QParamGroup::findByName(const QString &name) const
{
    for (QGroupParam *p : params) {
        if (p->name() == name)
            return p;
    }
    return nullptr;
}

QGroupParam *QParamGroup::findById(QGroupParamID id) const
{
    for (QGroupParam *p : params) {
        if (p->id == id)
            return p;
    }
    return nullptr;
}

QString QParamGroup::valueText(QGroupParamID id, const QString &fallback) const
{
    // An id occurs at most once in a group, so the first hit is the only candidate.
    QGroupParam *p = findById(id);
    if (!p)
        return fallback;
    // Other kinds give the fallback even when the parameter exists; a string parameter with empty
    // text gives that empty text, not the fallback.
    switch (p->valueKind) {
    case QTextElementSubType::ValueString:
    case QTextElementSubType::ValueIdentifier:
    case QTextElementSubType::ValueFile:
        if (auto *s = qobject_cast<QStringParam *>(p))
            return s->text();
        return fallback;
    default:
        return fallback;
    }
}

void QParamGroup::resetParamGroup()
{
    // A parameter that has moved to another group keeps its new link; only those still pointing
    // here are cleared.
    for (QGroupParam *p : std::as_const(params)) {
        if (p->group == this)
            p->group = nullptr;
    }
    params.clear();
    resetHeader();
}

namespace {

// Like the three helpers below, takes null and gives null for an element of another kind, so
// callers can pass the result of a walk straight in.
QGroupHeader *asHeader(QTextElement *e)
{
    return e && (e->flags() & GroupHeader) ? qobject_cast<QGroupHeader *>(e) : nullptr;
}

QParamGroup *asParamGroup(QTextElement *e)
{
    return e && (e->flags() & ParamGroup) ? qobject_cast<QParamGroup *>(e) : nullptr;
}

QNameComment *asNameComment(QTextElement *e)
{
    return e && e->type() == NameComment ? qobject_cast<QNameComment *>(e) : nullptr;
}

QGroupParam *asParam(QTextElement *e)
{
    return e && e->type() == Parameter ? qobject_cast<QGroupParam *>(e) : nullptr;
}

// Groups in the order they were first met, each with its parameters.
class GroupLists
{
public:
    // Finds or creates the list of g. The reference points into m_lists, so use it at once: a
    // later call for a new group may move the storage.
    QList<QGroupParam *> &operator[](QParamGroup *g)
    {
        auto it = m_index.constFind(g);
        if (it != m_index.constEnd())
            return m_lists[*it].second;
        m_index.insert(g, m_lists.size());
        m_lists.append(qMakePair(g, QList<QGroupParam *>()));
        return m_lists.last().second;
    }
    QList<QPair<QParamGroup *, QList<QGroupParam *>>> &lists() { return m_lists; }

private:
    // Maps a group to its position in m_lists; positions stay right because lists are only
    // appended.
    QHash<QParamGroup *, int> m_index;
    QList<QPair<QParamGroup *, QList<QGroupParam *>>> m_lists;
};

// The work of one analysis run. Its collected lists and the map of removed runs describe that run
// alone, so each run needs a fresh object.
class StructuralPass
{
public:
    void run(QList<QTextElementChange> &changes);

private:
    // Walks over the list that pass the elements removed in this run at
    // once: a text cleared as a whole must not cost a walk over all removed
    // elements for each of them.
    void mapRemovedRuns(const QList<QTextElementChange> &changes);
    QTextElement *previousValid(const QTextElement *e) const;
    QTextElement *nextValid(const QTextElement *e) const;
    QGroupHeader *headerAbove(const QTextElement *e) const;
    // The valid parameters below e, down to the next valid group header.
    QGroupParam *paramBelow(const QTextElement *e) const;
    QGroupParam *paramAbove(const QTextElement *e) const;
    QGroupParam *nearestParam(const QTextElement *e, bool below) const;

    void link(QNameComment *c, QGroupHeader *g);
    void unname(QNameComment *c);
    QGroupParam *takeOver(QParamGroup *g, QGroupParam *q);
    void detach(QGroupParam *q);
    void attach(QGroupParam *q, QParamGroup *g, bool report = true);
    void insertInOrder(QParamGroup *g, QGroupParam *q) const;

    void removed(QTextElement *e);
    void added(QTextElement *e);

    // Collected during the run and handed to the hooks at its end, so that no hook sees
    // half-repaired links.
    GroupLists m_detached;
    GroupLists m_attached;
    // For each element removed in this run: the nearest valid elements
    // before and after the run of removed elements it stands in.
    QHash<const QTextElement *, QPair<QTextElement *, QTextElement *>> m_removedRuns;
};

void StructuralPass::mapRemovedRuns(const QList<QTextElementChange> &changes)
{
    for (const QTextElementChange &c : changes) {
        QTextElement *e = c.element;
        if (!e || e->valid || m_removedRuns.contains(e))
            continue;
        // Goes back to the start of the run, then forward to its end, and gives each member the
        // same pair. In A x y z B with x, y and z removed, all three map to (A, B); the contains()
        // test above then skips y and z. Either end is null when the run touches the end of the
        // list.
        QTextElement *first = e;
        while (first->previous && !first->previous->valid)
            first = first->previous;
        QTextElement *after = first;
        while (after && !after->valid)
            after = after->next;
        for (QTextElement *x = first; x != after; x = x->next)
            m_removedRuns.insert(x, qMakePair(first->previous, after));
    }
}

QTextElement *StructuralPass::previousValid(const QTextElement *e) const
{
    QTextElement *p = e->previous;
    // One lookup jumps over the whole run. The element's own walk serves runs that hold no element
    // of this change list.
    if (p && !p->valid) {
        auto it = m_removedRuns.constFind(p);
        p = it != m_removedRuns.constEnd() ? it->first : p->previousValid();
    }
    return p;
}

QTextElement *StructuralPass::nextValid(const QTextElement *e) const
{
    QTextElement *n = e->next;
    if (n && !n->valid) {
        auto it = m_removedRuns.constFind(n);
        n = it != m_removedRuns.constEnd() ? it->second : n->nextValid();
    }
    return n;
}

QGroupHeader *StructuralPass::headerAbove(const QTextElement *e) const
{
    for (QTextElement *x = previousValid(e); x; x = previousValid(x)) {
        // Stops at the nearest header of whatever kind. If that one is no parameter group, callers
        // get null from asParamGroup() and do not search further up.
        if (x->flags() & GroupHeader)
            return asHeader(x);
    }
    return nullptr;
}

// The nearest parameter on one side of an element, without crossing a
// group header.
QGroupParam *StructuralPass::nearestParam(const QTextElement *e, bool below) const
{
    for (QTextElement *x = below ? nextValid(e) : previousValid(e); x; x = below ? nextValid(x) : previousValid(x)) {
        const uint f = x->flags();
        if (f & Parameter) {
            // An element with the parameter bit that is no QGroupParam is stepped over, and the
            // walk goes on.
            if (QGroupParam *p = asParam(x))
                return p;
        } else if (f & GroupHeader) {
            return nullptr;
        }
    }
    return nullptr;
}

QGroupParam *StructuralPass::paramBelow(const QTextElement *e) const
{
    return nearestParam(e, true);
}

QGroupParam *StructuralPass::paramAbove(const QTextElement *e) const
{
    return nearestParam(e, false);
}

void StructuralPass::link(QNameComment *c, QGroupHeader *g)
{
    // Keeps the link one to one: c leaves the group it named before, and the comment that named g
    // until now loses its group. Each old pointer is cleared only if it still points back.
    if (c->group && c->group != g && c->group->nameComment == c)
        c->group->nameComment = nullptr;
    c->group = g;
    if (g->nameComment && g->nameComment != c && g->nameComment->group == g)
        g->nameComment->group = nullptr;
    g->nameComment = c;
}

void StructuralPass::unname(QNameComment *c)
{
    if (c->group && c->group->nameComment == c)
        c->group->nameComment = nullptr;
    c->group = nullptr;
}

// Keeps params in document order: q goes right after the nearest parameter
// above it that the group holds, or first.
void StructuralPass::insertInOrder(QParamGroup *g, QGroupParam *q) const
{
    for (QGroupParam *p = paramAbove(q); p; p = paramAbove(p)) {
        if (p->group != g)
            continue;
        const int i = g->params.lastIndexOf(p);
        if (i >= 0) {
            g->params.insert(i + 1, q);
            return;
        }
    }
    g->params.prepend(q);
}

// q leaves g; the first parameter of the same id below g's header that g
// does not hold yet takes its place.
QGroupParam *StructuralPass::takeOver(QParamGroup *g, QGroupParam *q)
{
    g->params.removeAll(q);
    // A group that is going itself takes nothing over.
    if (!g->valid)
        return nullptr;
    for (QGroupParam *p = paramBelow(g); p; p = paramBelow(p)) {
        if (p != q && p->id == q->id && !g->params.contains(p)) {
            insertInOrder(g, p);
            return p;
        }
    }
    return nullptr;
}

void StructuralPass::detach(QGroupParam *q)
{
    QParamGroup *g = q->group;
    if (!g)
        return;
    // With a replacement, g is told only of r joining, not of q leaving; its parametersDetached()
    // hears of q only when the id has no successor.
    QGroupParam *r = takeOver(g, q);
    if (!r) {
        m_detached[g].append(q);
    } else {
        r->group = g;
        m_attached[g].append(r);
    }
    q->group = nullptr;
}

void StructuralPass::attach(QGroupParam *q, QParamGroup *g, bool report)
{
    // Leaves the old group silently: no detached entry is made and no successor is looked for.
    // Callers that need either call detach() first.
    if (q->group && q->group != g)
        q->group->params.removeAll(q);
    if (report)
        m_attached[g].append(q);
    q->group = g;
    // A parameter brought in by takeOver() is already in the list and must not be put there twice.
    if (!g->params.contains(q))
        insertInOrder(g, q);
}

void StructuralPass::removed(QTextElement *e)
{
    // The element between a name comment and what follows goes: the comment
    // names that next element when it is a group header, else nothing.
    if (QNameComment *p = asNameComment(previousValid(e))) {
        if (QGroupHeader *n = asHeader(nextValid(e)))
            link(p, n);
        else
            unname(p);
    }

    // The parameters of a removed header fall to the parameter group above.
    if (asHeader(e)) {
        // Null when no header stands above or the nearest one is no parameter group; then the
        // parameters below end up without a group.
        QParamGroup *target = asParamGroup(headerAbove(e));
        for (QGroupParam *q = paramBelow(e); q; q = paramBelow(q)) {
            // Past other removed headers the walk may meet parameters that
            // already fell to the target.
            if (target && q->group == target)
                continue;
            // The target keeps its own parameter of an id. If it holds id 1 and the removed header
            // held ids 1 and 2, then 2 is attached to it while 1 is detached and left without a
            // group.
            if (!target || target->findById(q->id)) {
                if (q->group)
                    detach(q);
            } else {
                attach(q, target);
            }
        }
    }

    if (QNameComment *c = asNameComment(e)) {
        // If link() above has just given the header to the previous comment, c has no group any
        // more and nothing is left to do here.
        if (QGroupHeader *g = c->group) {
            // A name comment directly above takes over the naming.
            QNameComment *p = asNameComment(previousValid(e));
            if (p) {
                if (p->group && p->group != g && p->group->nameComment == p)
                    p->group->nameComment = nullptr;
                p->group = g;
            }
            if (g->nameComment && g->nameComment != p)
                g->nameComment->group = nullptr;
            g->nameComment = p;
        }
    } else if (QGroupParam *q = asParam(e)) {
        // When the group is going as well, the link stays as it is and no successor is sought;
        // resetParamGroup() clears such links.
        if (q->group && q->group->valid)
            detach(q);
    }
}

void StructuralPass::added(QTextElement *e)
{
    if (QGroupHeader *h = asHeader(e)) {
        // A comment handled earlier in this run may have named the header already.
        if (!h->nameComment) {
            if (QNameComment *p = asNameComment(previousValid(e)))
                link(p, h);
        }
        // A header inserted into a group takes the parameters below it.
        QParamGroup *own = asParamGroup(e);
        // Covers the parameters down to the next valid header. Those of the group above are
        // detached first, which lets that group fill the gap from lines still above the new
        // header.
        for (QGroupParam *q = paramBelow(e); q; q = paramBelow(q)) {
            if (q->group && q->group != own) {
                if (q->group->valid) {
                    detach(q);
                } else {
                    // Its group is being removed in this same run.
                    q->group->params.removeAll(q);
                    q->group = nullptr;
                }
            }
            // The walk goes downwards, so of several lines with one id the topmost joins and the
            // others stay without a group.
            if (own && !own->findById(q->id))
                attach(q, own);
        }
    }

    if (QNameComment *c = asNameComment(e)) {
        // Replaces a comment that named the header before, as the new one now stands directly
        // above it.
        if (QGroupHeader *n = asHeader(nextValid(e)))
            link(c, n);
    } else if (QGroupParam *q = asParam(e)) {
        // A header added earlier in this run may have taken the parameter already.
        if (!q->group) {
            QParamGroup *g = asParamGroup(headerAbove(e));
            // A repeated id stays outside until takeOver() needs it. With notify off the parameter
            // still joins, but the hook does not hear of it.
            if (g && !g->findById(q->id))
                attach(q, g, g->notify);
        }
    }
}

void StructuralPass::run(QList<QTextElementChange> &changes)
{
    // Has to precede the loop, whose walks look up the removed runs.
    mapRemovedRuns(changes);
    for (const QTextElementChange &c : std::as_const(changes)) {
        if (!c.element)
            continue;
        switch (c.kind) {
        case QTextElementChangeKind::Removed:
            removed(c.element);
            break;
        case QTextElementChangeKind::Added:
            added(c.element);
            break;
        case QTextElementChangeKind::Updated:
            // Membership does not change when a line is read again; the parameter is just listed
            // so that its group can take the new value.
            if (QGroupParam *q = asParam(c.element)) {
                if (q->group && q->group->valid && q->group->notify)
                    m_attached[q->group].append(q);
            }
            break;
        }
    }
    // Detached parameters come first, so a group drops old values before it takes new ones. By now
    // the links are final: a detached parameter may already belong to another group.
    for (auto &entry : m_detached.lists())
        entry.first->parametersDetached(entry.second);
    for (auto &entry : m_attached.lists())
        entry.first->parametersAttached(entry.second);
}

} // namespace

void linkParameterGroups(QList<QTextElementChange> &changes)
{
    StructuralPass pass;
    pass.run(changes);
}

void registerCommonElements()
{
    registerTextElement(new NameCmmReg);
    registerTextElement(new UnknownGrpReg);
}

// Frees only objects that are not in use. This list and the one in releaseTextElementPools() name
// the same pools, so a new pooled element type needs a line in both.
void trimTextElementPools()
{
    QNameComment::pool().releaseFree();
    QUnknownGroup::pool().releaseFree();
    QSingletonParamGroup::pool().releaseFree();
    QStringParam::pool().releaseFree();
    QIntNParam::pool().releaseFree();
    QVersionParam::pool().releaseFree();
    QFileParam::pool().releaseFree();
}

void releaseTextElementPools()
{
    QNameComment::pool().destroyAll();
    QUnknownGroup::pool().destroyAll();
    QSingletonParamGroup::pool().destroyAll();
    QStringParam::pool().destroyAll();
    QIntNParam::pool().destroyAll();
    QVersionParam::pool().destroyAll();
    QFileParam::pool().destroyAll();
}
