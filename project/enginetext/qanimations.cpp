/*
 * Keeps a list model of the animations in an editor's text and turns edits of that list into edits
 * of the text. After bind() the text's analysis reports its changes to update(), which sorts them
 * by element type and passes them to the added, removed and updated handlers. These keep the links
 * between animation, frame, declaration, box and loop line, and the rows of m_animations. Editing
 * methods such as insert, move and paste change only the text, inside a macro, and the list
 * follows through update(). The handlers test valid throughout, because one run can report several
 * elements and some of those still linked may already be gone.
 */
#include "enginetext/qanimations.h"

#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"
#include "enginetext/qinterframeelement.h"
#include "text/qnamecomment.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "core/quserprompt.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTextDocument>

namespace {

// The kinds the model enables on its text: name comments and the AIR lines.
const int animationKinds[] = {NameComment, Animation, AnimationFrame, CollisionBoxes, CollisionBox,
                              InterFrame};

// The nearest later frame, looking no further than the next group header.
QAnimationFrame *nextFrame(const QTextElement *e)
{
    for (QTextElement *x = e->next; x; x = x->next) {
        // A removed element can still hang in the chain while its run is being followed, so the
        // walk steps over it and neither returns it nor stops at it.
        if (!x->valid)
            continue;
        if (x->type() == AnimationFrame)
            return static_cast<QAnimationFrame *>(x);
        if (x->flags() & GroupHeader)
            return nullptr;
    }
    return nullptr;
}

// The animation a frame falls under: the nearest earlier header, looking no
// further than a group of another vocabulary.
QAnimation *previousAnimation(const QTextElement *e)
{
    for (QTextElement *x = e->previous; x; x = x->previous) {
        if (!x->valid)
            continue;
        const uint t = x->type();
        if (t == Animation)
            return static_cast<QAnimation *>(x);
        // The comparison with Command relies on the numeric order of the type constants: a type
        // numbered from there on ends the search. A new type has to be placed with this in mind.
        if (t == UnknownGroup || t == SingletonGroup || t >= Command)
            return nullptr;
    }
    return nullptr;
}

// Looks one valid element ahead only. Chained calls therefore walk one unbroken run of boxes and
// end at the first valid element of another type.
QCollisionBox *nextValidBox(const QTextElement *e)
{
    QTextElement *x = e->nextValid();
    return x && x->type() == CollisionBox ? static_cast<QCollisionBox *>(x) : nullptr;
}

// Tells whether a loop line or declaration linked to the frame outlives it. A declaration slot may
// be null, so it is tested before valid is read.
bool hasLiveFrameLines(const QAnimationFrame *f)
{
    for (const QInterFrameElement *e : f->interFrames) {
        if (e->valid)
            return true;
    }
    for (const QCollisionBoxes *d : f->declarations) {
        if (d && d->valid)
            return true;
    }
    return false;
}

// The clipboard belongs to a GUI application; without one there is none.
QClipboard *clipboard()
{
    // qobject_cast also gives null when there is no application object at all. copy() then does
    // nothing and paste() returns false.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                          : nullptr;
}

} // namespace

QAnimations::QAnimations(QProjectFileOwner *project, QSyntaxTextEditor *text)
    : QOrganizableObject(nullptr)
    , QProjectFile(project, FileAIR)
{
    // A null text is allowed: the model then stays empty, and the methods that need a text return
    // early until setSource() supplies one.
    if (text) {
        m_source = text;
        bind();
    }
}

QAnimations::~QAnimations()
{
    // The text is emptied while the model still listens; only then does unbind() cut the
    // connections. A bound text does not keep its content past the model.
    if (m_source) {
        m_source->clear();
        unbind();
        m_source = nullptr;
    }
    // The pools are static and shared by every model, so only releaseFree is called here;
    // destroyAll is kept for releaseAnimationElementPools(), when no other model can still hold
    // elements.
    QAnimation::pool().releaseFree();
    QAnimationFrame::pool().releaseFree();
    QInterFrameElement::pool().releaseFree();
    QCollisionBoxes::pool().releaseFree();
    QCollisionBox::pool().releaseFree();
}

void QAnimations::setSource(QSyntaxTextEditor *text)
{
    if (text == m_source)
        return;
    // unbind() works on m_source, so it has to run before the pointer is replaced.
    if (m_source)
        unbind();
    m_source = text;
    if (m_source)
        bind();
}

void QAnimations::bind()
{
    for (int kind : animationKinds)
        m_source->enableElements(true, kind, 0);
    // The connections are made before analyseAll(), because the model learns of the animations
    // already in the text only through the changes that this analysis reports.
    m_updateConnection = connect(m_source, &QElementTextEditor::update, this, &QAnimations::update);
    m_updatedConnection = connect(m_source, &QElementTextEditor::updated, this, &QAnimations::updated);
    m_destroyedConnection = connect(m_source, &QObject::destroyed, this, &QAnimations::sourceDestroyed);
    m_source->analyseAll();
}

void QAnimations::unbind()
{
    // The text's last analysis below releases every animation element while
    // the model no longer listens: drop them all in one reset so that nothing
    // of the old text stays referenced.
    beginResetModel();
    for (int kind : animationKinds)
        m_source->enableElements(false, kind, 0);
    disconnect(m_updateConnection);
    disconnect(m_updatedConnection);
    disconnect(m_destroyedConnection);
    m_source->analyseAll();
    m_animations.clear();
    endResetModel();
}

// By the time QObject emits destroyed, the editor part of the object is gone. The slot therefore
// makes no call on m_source and does not go through unbind(); it only forgets the pointers.
void QAnimations::sourceDestroyed()
{
    // The text released its elements without reporting them.
    beginResetModel();
    m_animations.clear();
    m_source = nullptr;
    endResetModel();
}

int QAnimations::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_animations.size());
}

QVariant QAnimations::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_animations.size()
        || role != Qt::DisplayRole)
        return QVariant();
    const QAnimation *a = m_animations.at(index.row());
    // Animation 200 without a name comment shows as "200", and with the name Kick as "200 - Kick".
    // The number is filled in first, so a percent sign inside the name is not taken for a place
    // marker.
    if (!a->nameComment)
        return QString::number(a->number());
    return QStringLiteral("%1 - %2").arg(a->number()).arg(a->name());
}

QAnimation *QAnimations::at(uint i) const
{
    // The index is unsigned, so a negative value passed in becomes a very large one and gives null
    // like any other index past the end.
    return i < uint(m_animations.size()) ? m_animations.at(i) : nullptr;
}

int QAnimations::findByNumber(int start, int number) const
{
    if (start < 0 || start >= m_animations.size())
        return -1;
    for (int i = start; i < m_animations.size(); ++i) {
        if (m_animations.at(i)->number() == number)
            return i;
    }
    return -1;
}

int QAnimations::findByName(int start, const QString &text) const
{
    if (start < 0 || start >= m_animations.size())
        return -1;
    for (int i = start; i < m_animations.size(); ++i) {
        const QAnimation *a = m_animations.at(i);
        // The first row that fits either way wins: for the text "200", an earlier animation named
        // 200 is found before a later one numbered 200. The comparison minds letter case.
        if (QString::number(a->number()) == text || a->name() == text)
            return i;
    }
    return -1;
}

bool QAnimations::fromFile(const QString &path, uint codePage, bool keepNames)
{
    if (!m_source)
        return false;
    // A file that cannot be read leaves the text and its animations alone.
    QByteArray bytes;
    if (!QSyntaxTextEditor::readTextFile(path, bytes))
        return false;
    // Clearing drops the text's name too, which a load that keeps the names
    // (a backup read in place of the project's files) must still find; the
    // load replaces the whole text either way.
    if (!keepNames)
        m_source->clear();
    // A file is taken in with its own counts and indexes untouched.
    m_updatesOn = false;
    // While m_updatesOn is false, boxAdded() links new boxes but queues no line for rewriting. The
    // flag may go back up only after the changes of the load have passed through update().
    m_source->loadBytes(bytes, path, codePage, keepNames);
    m_updatesOn = true;
    return true;
}

bool QAnimations::save()
{
    return m_source && m_source->save();
}

bool QAnimations::toFile(const QString &path, bool asUtf8, bool asCopy)
{
    return m_source && m_source->save(path, asUtf8, asCopy);
}

void QAnimations::clear()
{
    if (m_source)
        m_source->clear();
}

bool QAnimations::canSave(uint version)
{
    Q_UNUSED(version);
    if (!m_animations.isEmpty())
        return true;
    QUserPrompt::instance()->warning(tr("Save AIR"),
                                     tr("You can't save an empty AIR because M.U.G.E.N. will not open it."));
    return false;
}

bool QAnimations::confirmDiscard()
{
    if (!isModified())
        return true;
    return askDiscard(tr("Do you really want to discard the changes made in the animations?"));
}

bool QAnimations::isModified() const
{
    // Without a text nothing counts as modified, so confirmDiscard() then agrees without asking.
    return m_source && m_source->document->isModified();
}

bool QAnimations::isEmpty() const
{
    return m_animations.isEmpty();
}

void QAnimations::check()
{
    if (m_source)
        m_source->check();
}

void QAnimations::beginMacro()
{
    if (m_source)
        m_source->beginEdit();
}

void QAnimations::beginJoinedMacro(quint64 joinKey)
{
    if (m_source)
        m_source->beginEdit(joinKey);
}

void QAnimations::endMacro()
{
    if (m_source)
        m_source->endEdit();
}

void QAnimations::remove(uint i)
{
    QAnimation *a = at(i);
    if (!a)
        return;
    beginMacro();
    a->remove(true);
    endMacro();
}

void QAnimations::placeText(int position, QString text)
{
    // A negative position means the end: a line break goes in front only when the last line has
    // text, so an empty last line is used as it is. At any other position the break goes behind
    // the text, or the line that stood there would be joined to its last line.
    QElementCursor c(m_source);
    if (position < 0) {
        c.cursor.movePosition(QTextCursor::End);
        if (!m_source->document->lastBlock().text().isEmpty())
            text.prepend(QLatin1Char('\n'));
    } else {
        c.cursor.setPosition(position);
        // Text taken from the end of the document may lack its line break.
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    }
    // The text file's own insertText works on its script cursor.
    m_source->QElementTextEditor::insertText(c, text);
}

namespace {

// Returns the animation's selected text with line feeds, since a QTextCursor selection marks its
// line ends with paragraph separators. move() and duplicate() need this form because placeText()
// looks for a line feed at the end.
QString linesOf(const QAnimation *a)
{
    QElementCursor c(a->owner);
    a->select(c);
    QString text = c.cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

void QAnimations::move(uint from, uint to)
{
    const uint n = uint(m_animations.size());
    if (!m_source || from >= n || to >= n || from == to)
        return;
    QAnimation *a = m_animations.at(from);
    QElementCursor c(m_source);
    a->select(c);
    // The text is taken before removeText(), as the animation object must not be used once its
    // lines are gone. From here on only the string is needed.
    const QString text = linesOf(a);
    beginMacro();
    m_source->removeText(c);
    // The last place has no animation below it to be put in front of, so the text goes to the end.
    // With four animations, moving 0 to 3 takes this way, while moving 3 to 1 puts the text at the
    // start of the animation in row 1.
    if (to == n - 1) {
        placeText(-1, text);
    } else if (QAnimation *target = at(to)) {
        placeText(target->startPosition(), text);
    }
    endMacro();
}

// An insertion sort on the text: each animation moves in front of the first earlier one with a
// greater number. With 0, 200, 100 the last finds 200 at j = 1 and move(2, 1) gives 0, 100, 200.
// The test is strict, so animations with equal numbers keep their order.
void QAnimations::autoOrganize()
{
    if (!m_source || m_animations.size() < 2)
        return;
    beginMacro();
    for (int i = 1; i < m_animations.size(); ++i) {
        const int number = m_animations.at(i)->number();
        for (int j = 0; j < i; ++j) {
            if (m_animations.at(j)->number() > number) {
                // move() changes m_animations, so the inner loop must end here; the rows before i
                // are in order again and the outer loop can go on.
                move(uint(i), uint(j));
                break;
            }
        }
    }
    endMacro();
}

QAnimation *QAnimations::add(int number)
{
    if (!m_source)
        return nullptr;
    beginMacro();
    m_source->appendLine(QStringLiteral("[Begin Action %1]\n").arg(number));
    endMacro();
    // The new header is the last one in the text and the list is in text order, so its animation
    // is the last row. It is read after endMacro() because the list changes only through update().
    return m_animations.isEmpty() ? nullptr : m_animations.last();
}

QAnimation *QAnimations::insert(uint i, int number)
{
    if (!m_source)
        return nullptr;
    if (i >= uint(m_animations.size()))
        return add(number);
    // The new header takes row i and the old animation moves to i + 1. It gets no frames, because
    // the next element below it is already the old header.
    beginMacro();
    m_source->insertLineBefore(m_animations.at(i), QStringLiteral("[Begin Action %1]\n").arg(number),
                               false);
    endMacro();
    return at(i);
}

void QAnimations::duplicate(uint i, int number)
{
    QAnimation *a = at(i);
    if (!m_source || !a)
        return;
    QString text = linesOf(a);
    if (number != -1) {
        // The header is matched in any letter case but written in the standard one: copying
        // animation 200 as 210 turns "[begin action 200]" into "[Begin Action 210]".
        text.replace(QStringLiteral("[begin action %1]").arg(a->number()),
                     QStringLiteral("[Begin Action %1]").arg(number), Qt::CaseInsensitive);
    }
    beginMacro();
    if (QAnimation *following = at(i + 1))
        placeText(following->startPosition(), text);
    else
        placeText(-1, text);
    endMacro();
}

void QAnimations::copy(uint i)
{
    QAnimation *a = at(i);
    QClipboard *board = clipboard();
    if (!a || !board)
        return;
    // Other programs expect line feeds, not the editor's paragraph separators.
    QString text = a->text();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    board->setText(text);
}

bool QAnimations::paste(uint i)
{
    QClipboard *board = clipboard();
    if (!m_source || !board)
        return false;
    QString text = board->text();
    // Blank text is refused before the macro opens, so a failed paste leaves no placeholder header
    // behind.
    if (text.trimmed().isEmpty())
        return false;
    // Text from other programs may end its lines with a carriage return and a line feed; the line
    // feed alone is kept, as in the text that copy() puts out.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    beginMacro();
    // A placeholder header takes the place; the pasted text replaces it.
    if (QAnimation *placeholder = insert(i, 0))
        placeholder->setText(text);
    endMacro();
    return true;
}

void QAnimations::update(QElementTextEditor *text, QList<QTextElementChange> &changes)
{
    Q_UNUSED(text);
    QList<QCollisionBoxes *> recount;
    QList<QCollisionBox *> renumber;
    // A set, so that an animation whose name and number both change in one run is reported once.
    QSet<QAnimation *> shown;
    for (const QTextElementChange &change : std::as_const(changes)) {
        QTextElement *e = change.element;
        if (!e)
            continue;
        const QTextElementType type = e->type();
        switch (type) {
        case NameComment:
            // The displayed name of the animation it names changed.
            if (change.kind != QTextElementChangeKind::Removed) {
                auto *comment = static_cast<QNameComment *>(e);
                // A name comment can belong to a group that is no animation; the cast then gives
                // null and nothing is shown anew.
                if (auto *a = qobject_cast<QAnimation *>(comment->group))
                    shown.insert(a);
            }
            break;
        case Animation: {
            auto *a = static_cast<QAnimation *>(e);
            if (change.kind == QTextElementChangeKind::Removed) {
                animationRemoved(a);
            } else if (change.kind == QTextElementChangeKind::Added) {
                animationAdded(a);
            } else {
                shown.insert(a); // its number may have changed
            }
            break;
        }
        case AnimationFrame: {
            auto *f = static_cast<QAnimationFrame *>(e);
            // A frame whose text merely changed keeps its links, so only removal and addition are
            // handled. The same holds for boxes and loop lines below.
            if (change.kind == QTextElementChangeKind::Removed)
                frameRemoved(f);
            else if (change.kind == QTextElementChangeKind::Added)
                frameAdded(f);
            break;
        }
        case CollisionBoxes: {
            auto *d = static_cast<QCollisionBoxes *>(e);
            if (change.kind == QTextElementChangeKind::Removed)
                declarationRemoved(d);
            else if (change.kind == QTextElementChangeKind::Added)
                declarationAdded(d);
            else
                declarationUpdated(d);
            break;
        }
        case CollisionBox: {
            auto *b = static_cast<QCollisionBox *>(e);
            if (change.kind == QTextElementChangeKind::Removed)
                boxRemoved(b, recount, renumber);
            else if (change.kind == QTextElementChangeKind::Added)
                boxAdded(b, recount, renumber);
            break;
        }
        case InterFrame: {
            auto *l = static_cast<QInterFrameElement *>(e);
            if (change.kind == QTextElementChangeKind::Removed)
                interFrameRemoved(l);
            else if (change.kind == QTextElementChangeKind::Added)
                interFrameAdded(l);
            break;
        }
        default:
            break;
        }
    }

    // Rows are looked up only now, since the handlers above may have shifted them. The row test
    // comes before valid is read, so an animation that has left the list is not touched.
    for (QAnimation *a : std::as_const(shown)) {
        const int row = int(m_animations.indexOf(a));
        if (row >= 0 && a->valid)
            emit dataChanged(index(row), index(row));
    }

    if (recount.isEmpty() && renumber.isEmpty())
        return;
    // Written without a new analysis, so the slot is not entered again.
    m_source->beginEdit();
    while (!recount.isEmpty()) {
        QCollisionBoxes *d = recount.takeLast();
        // A declaration queued early in the run may have been removed by a later change, and
        // declarationRemoved() does not take it out of the queue.
        if (d->valid && d->owner)
            d->writeLine();
    }
    while (!renumber.isEmpty()) {
        QCollisionBox *first = renumber.takeLast();
        // Each queued box is followed by the rest of its run, so stretches overlap. That costs no
        // extra edit, because QCollisionBox::writeLine() leaves a line alone that already has the
        // right index. If box 1 of 0, 1, 2 is deleted, the old box 2 now has index 1 and only its
        // line is rewritten.
        for (QCollisionBox *b = first; b; b = nextValidBox(b)) {
            if (b->valid && b->owner && b->declaration && b->declaration->valid)
                b->writeLine();
        }
    }
    m_source->endEdit();
}

void QAnimations::animationRemoved(QAnimation *a)
{
    QAnimationFrame *firstLive = nullptr;
    for (QAnimationFrame *f : std::as_const(a->frames)) {
        if (f->valid) {
            firstLive = f;
            break;
        }
    }
    if (firstLive) {
        // The frames below a deleted header fall to the header above them,
        // unless a group of another kind stands in between (a DEF text holds
        // animations among its other groups, and the line of the header may
        // have become such a group): then they belong to none, as frames
        // found there by any analysis do.
        QAnimation *above = previousAnimation(firstLive);
        for (QAnimationFrame *f : std::as_const(a->frames)) {
            if (!f->valid)
                continue;
            f->animation = above;
            // The header above has its own frames before these in the text, so appending keeps its
            // list in text order.
            if (above)
                above->frames.append(f);
        }
    }
    a->frames.clear();
    const int row = int(m_animations.lastIndexOf(a));
    // The frames are passed on even when the list does not hold the animation; only the row
    // handling is skipped.
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_animations.removeAt(row);
    endRemoveRows();
}

void QAnimations::animationAdded(QAnimation *a)
{
    for (QTextElement *x = a->next; x; x = x->next) {
        if (!x->valid)
            continue;
        const int t = x->type();
        if (t == AnimationFrame) {
            auto *f = static_cast<QAnimationFrame *>(x);
            // The frame may already have come to this header, from animationRemoved() or
            // frameAdded() earlier in the run, since both search the text and not the list.
            if (f->animation == a)
                continue;
            // A header put into the middle of an animation splits it: with five frames and the
            // header above the fourth, frames four and five leave the old animation and join the
            // new one.
            if (f->animation)
                f->animation->frames.removeOne(f);
            f->animation = a;
            a->frames.append(f);
        } else if (t != CollisionBoxes && t != CollisionBox && t != InterFrame) {
            break;
        }
    }
    // Right after the nearest header above that the list holds: the list
    // stays in text order also when several headers arrive in one run.
    int row = 0;
    for (QTextElement *x = a->previous; x; x = x->previous) {
        if (!x->valid || x->type() != Animation)
            continue;
        // Headers the list does not hold yet are passed over. With A in row 0 and B and C both
        // new, C arriving first goes to row 1; B then also finds A, takes row 1 and pushes C to
        // row 2.
        const qsizetype at = m_animations.lastIndexOf(static_cast<QAnimation *>(x));
        if (at >= 0) {
            row = int(at) + 1;
            break;
        }
    }
    beginInsertRows(QModelIndex(), row, row);
    m_animations.insert(row, a);
    endInsertRows();
}

void QAnimations::frameRemoved(QAnimationFrame *f)
{
    // Only lines that stay need a new frame; a search for one is skipped
    // when the lines went with the frame.
    if (hasLiveFrameLines(f)) {
        QAnimationFrame *below = nextFrame(f);
        for (QInterFrameElement *l : std::as_const(f->interFrames)) {
            if (!l->valid)
                continue;
            // A kind of line that the frame below already has is not replaced; the line left over
            // then belongs to no frame.
            if (below && !below->checkInterFrame(l->kind())) {
                l->frame = below;
                below->interFrames.append(l);
            } else {
                l->frame = nullptr;
            }
        }
        for (QCollisionBoxes *d : f->declarations) {
            if (!d || !d->valid)
                continue;
            if (below && !below->declarations[d->kind()]) {
                below->declarations[d->kind()] = d;
                d->frame = below;
            } else {
                d->frame = nullptr;
            }
        }
    }
    f->interFrames.clear();
    for (QCollisionBoxes *&d : f->declarations)
        d = nullptr;
    // A removed animation is left alone, since animationRemoved() empties its list of frames
    // itself.
    if (f->animation && f->animation->valid)
        f->animation->frames.removeOne(f);
}

void QAnimations::frameAdded(QAnimationFrame *f)
{
    if (!f->animation) {
        if (QAnimation *a = previousAnimation(f)) {
            f->animation = a;
            QAnimationFrame *below = nextFrame(f);
            // Goes in front of the next frame if the animation lists that one: a frame added
            // between the first and second is inserted at index 1. If the next frame is missing or
            // not listed yet, the new one goes to the end.
            const qsizetype at = below ? a->frames.indexOf(below) : -1;
            if (at >= 0)
                a->frames.insert(at, f);
            else
                a->frames.append(f);
        }
    }
    // The declaration and loop lines directly above belong to this frame.
    for (QTextElement *x = f->previous; x; x = x->previous) {
        if (!x->valid)
            continue;
        const int t = x->type();
        if (t == InterFrame) {
            auto *l = static_cast<QInterFrameElement *>(x);
            // A frame inserted between a line and its old frame takes the line over, so the old
            // link is cut first. The walk goes upwards, which means that of two lines of one kind
            // the one nearer to the frame is kept.
            if (l->frame)
                l->frame->interFrames.removeOne(l);
            if (f->checkInterFrame(l->kind())) {
                l->frame = nullptr;
            } else {
                l->frame = f;
                f->interFrames.append(l);
            }
        } else if (t == CollisionBoxes) {
            auto *d = static_cast<QCollisionBoxes *>(x);
            if (d->frame) {
                for (QCollisionBoxes *&slot : d->frame->declarations) {
                    if (slot == d)
                        slot = nullptr;
                }
            }
            if (!f->declarations[d->kind()]) {
                f->declarations[d->kind()] = d;
                d->frame = f;
            } else {
                d->frame = nullptr;
            }
        } else if (t != CollisionBox) {
            // Any other valid element, such as the previous frame or the header, ends the lines
            // that belong to this frame.
            break;
        }
    }
}

void QAnimations::declarationRemoved(QCollisionBoxes *d)
{
    for (QCollisionBox *b : std::as_const(d->boxes)) {
        // Only boxes that still point here are cut loose; one that another declaration has taken
        // over keeps its new link. A box without a declaration writes no line.
        if (b->declaration == d)
            b->declaration = nullptr;
    }
    d->boxes.clear();
    if (d->frame && d->frame->valid) {
        // All slots are searched instead of the one for kind(), because the kind may have changed
        // since the declaration was filed.
        for (QCollisionBoxes *&slot : d->frame->declarations) {
            if (slot == d)
                slot = nullptr;
        }
    }
}

void QAnimations::declarationAdded(QCollisionBoxes *d)
{
    if (!d->frame) {
        QAnimationFrame *below = nextFrame(d);
        if (below && !below->declarations[d->kind()]) {
            below->declarations[d->kind()] = d;
            d->frame = below;
        }
    }
    // The boxes directly below now fall under this line, so they are taken from the declaration
    // above that held them.
    for (QCollisionBox *b = nextValidBox(d); b; b = nextValidBox(b)) {
        if (b->declaration == d)
            continue;
        if (b->declaration)
            b->declaration->boxes.removeOne(b);
        b->declaration = d;
        d->boxes.append(b);
    }
}

void QAnimations::declarationUpdated(QCollisionBoxes *d)
{
    QAnimationFrame *f = d->frame;
    if (!f || f->declarations[d->kind()] == d)
        return;
    // The line now declares another kind.
    for (QCollisionBoxes *&slot : f->declarations) {
        if (slot == d)
            slot = nullptr;
    }
    if (!f->declarations[d->kind()])
        f->declarations[d->kind()] = d;
    else
        d->frame = nullptr;
}

void QAnimations::boxRemoved(QCollisionBox *b, QList<QCollisionBoxes *> &recount,
                             QList<QCollisionBox *> &renumber)
{
    QCollisionBoxes *d = b->declaration;
    if (d && d->valid) {
        d->boxes.removeOne(b);
        if (!recount.contains(d))
            recount.append(d);
        // The removed box is still linked to what followed it, so the boxes after it can be
        // reached from here and queued for their new index.
        for (QCollisionBox *x = nextValidBox(b); x; x = nextValidBox(x)) {
            if (!renumber.contains(x))
                renumber.append(x);
        }
    }
    // An earlier change of the same run may have queued this box, and it must not be written once
    // its line is gone.
    renumber.removeOne(b);
}

void QAnimations::boxAdded(QCollisionBox *b, QList<QCollisionBoxes *> &recount,
                           QList<QCollisionBox *> &renumber)
{
    QCollisionBoxes *d = b->declaration;
    if (!d) {
        for (QTextElement *x = b->previous; x; x = x->previous) {
            if (!x->valid)
                continue;
            const int t = x->type();
            if (t == CollisionBoxes) {
                d = static_cast<QCollisionBoxes *>(x);
                break;
            }
            if (t != CollisionBox && t != NameComment)
                break;
        }
        // A box with no declaration above it stays unlinked; declarationAdded() picks it up if
        // such a line appears later.
        if (!d)
            return;
        b->declaration = d;
    }
    // declarationAdded() may have listed the box earlier in the run; then only the count of the
    // declaration is left to be queued.
    if (!d->boxes.contains(b)) {
        QCollisionBox *following = nextValidBox(b);
        const qsizetype at = following ? d->boxes.indexOf(following) : -1;
        if (at >= 0) {
            d->boxes.insert(at, b);
            if (m_updatesOn) {
                for (QCollisionBox *x = following; x; x = nextValidBox(x)) {
                    if (!renumber.contains(x))
                        renumber.append(x);
                }
            }
        } else {
            // Below the boxes of the list, unless a line of another kind
            // came between the declaration and its boxes earlier: the list
            // stays in text order.
            const int line = b->firstBlock.blockNumber();
            qsizetype place = d->boxes.size();
            while (place > 0 && d->boxes.at(place - 1)->firstBlock.blockNumber() > line)
                --place;
            d->boxes.insert(place, b);
            if (m_updatesOn) {
                for (qsizetype i = place + 1; i < d->boxes.size(); ++i) {
                    if (!renumber.contains(d->boxes.at(i)))
                        renumber.append(d->boxes.at(i));
                }
            }
        }
    }
    // Looking at the last entry first saves the full search when several boxes of one declaration
    // arrive in a row.
    if (m_updatesOn && (recount.isEmpty() || recount.last() != d) && !recount.contains(d))
        recount.append(d);
}

void QAnimations::interFrameRemoved(QInterFrameElement *l)
{
    if (l->frame && l->frame->valid)
        l->frame->interFrames.removeOne(l);
}

void QAnimations::interFrameAdded(QInterFrameElement *l)
{
    // frameAdded() may have claimed the line earlier in the run, and that link stands.
    if (l->frame)
        return;
    QAnimationFrame *below = nextFrame(l);
    if (below && !below->checkInterFrame(l->kind())) {
        l->frame = below;
        below->interFrames.append(l);
    }
}

void registerAnimationElements()
{
    // Each registered object supplies the test for one kind of line and builds its element:
    // CLSNReg checks a box line token by token and takes a QCollisionBox from its pool.
    registerTextElement(new AnimReg);
    registerTextElement(new FrameReg);
    registerTextElement(new InterFrameReg);
    registerTextElement(new CLSNDeclReg);
    registerTextElement(new CLSNReg);
}

void releaseAnimationElementPools()
{
    QAnimation::pool().destroyAll();
    QAnimationFrame::pool().destroyAll();
    QInterFrameElement::pool().destroyAll();
    QCollisionBoxes::pool().destroyAll();
    QCollisionBox::pool().destroyAll();
}
