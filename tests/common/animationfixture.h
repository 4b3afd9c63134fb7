#ifndef ANIMATIONFIXTURE_H
#define ANIMATIONFIXTURE_H

// An AIR text with its animation model, and descriptions of what the model
// holds, for the tests of the animation model, the AIR lines and the
// animation operations.

#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"
#include "enginetext/qinterframeelement.h"
#include "text/qparamgroup.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "text/qtextelementreg.h"

#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// The AIR vocabulary, then the common recognisers, in the program's order.
inline void registerAnimationVocabulary()
{
    registerAnimationElements();
    registerCommonElements();
}

inline void unregisterAnimationVocabulary()
{
    clearElementRegistry();
    releaseAnimationElementPools();
    releaseTextElementPools();
}

// An AIR text as a character project holds it, with the animations over it.
struct AirDocument
{
    AirDocument()
        : text(nullptr, FileAIR, true, 0x1010000, false)
        , animations(nullptr, &text)
    {
    }

    QSyntaxTextEditor text;
    QAnimations animations;

    QTextDocument *document() const { return text.document; }
    void setText(const QString &plain) { text.document->setPlainText(plain); }
    QString plain() const { return text.document->toPlainText(); }
    QString line(int n) const { return text.document->findBlockByNumber(n).text(); }
    int pos(int line, int column = 0) const
    {
        return text.document->findBlockByNumber(line).position() + column;
    }
    QTextElement *elementOnLine(int n) const
    {
        return QElementTextEditor::elementAt(text.document->findBlockByNumber(n));
    }
    template <class T>
    T *on(int n) const
    {
        return qobject_cast<T *>(elementOnLine(n));
    }

    // Replaces [from, to) through a plain cursor, as typing does.
    void edit(int from, int to, const QString &replacement)
    {
        QTextCursor c(text.document);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.insertText(replacement);
    }
    void removeLines(int first, int count)
    {
        const int end = first + count < text.document->blockCount() ? pos(first + count)
                                                                   : text.document->characterCount() - 1;
        edit(pos(first), end, QString());
    }
    void insertLine(int before, const QString &lineText) { edit(pos(before), pos(before), lineText + QLatin1Char('\n')); }

    QAnimation *at(int i) const { return animations.at(uint(i)); }
};

inline QString describeFrame(const QAnimationFrame *f)
{
    QString s = QStringLiteral("%1,%2 %3,%4 t%5 f%6 b%7/%8/%9 s%10,%11 r%12")
                    .arg(f->spriteGroup())
                    .arg(f->spriteIndex())
                    .arg(f->offsetX())
                    .arg(f->offsetY())
                    .arg(f->time())
                    .arg(f->flip())
                    .arg(f->blendMode())
                    .arg(f->blendSource())
                    .arg(f->blendDestination())
                    .arg(f->scaleX())
                    .arg(f->scaleY())
                    .arg(f->angle());
    return s;
}

inline QString describeRect(const QRect &r)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// Animations with their frames; with links, also each frame's declarations,
// their boxes and the frame's loop and interpolation kinds.
inline QStringList describeModel(const QAnimations &model, bool links = true)
{
    QStringList out;
    for (const QAnimation *a : model.animations()) {
        out << QStringLiteral("A%1 '%2'").arg(a->number()).arg(a->name());
        for (const QAnimationFrame *f : a->frames) {
            QString s = QStringLiteral("  F ") + describeFrame(f);
            if (links) {
                for (int k = 0; k < 4; ++k) {
                    if (const QCollisionBoxes *d = f->declarations[k]) {
                        s += QStringLiteral(" D%1[").arg(k);
                        for (const QCollisionBox *b : d->boxes)
                            s += describeRect(b->rect());
                        s += QLatin1Char(']');
                    }
                }
                QList<int> kinds;
                for (const QInterFrameElement *l : f->interFrames)
                    kinds << l->kind();
                std::sort(kinds.begin(), kinds.end());
                for (int k : kinds)
                    s += QStringLiteral(" I%1").arg(k);
            }
            out << s;
        }
    }
    return out;
}

// What a fresh model over the same text holds.
inline QStringList freshModel(const QString &plain, bool links = true)
{
    AirDocument fresh;
    fresh.setText(plain);
    return describeModel(fresh.animations, links);
}

// Every link of the model checked against the element list of its text.
// Returns an empty string when all hold, else the first broken rule.
inline QString brokenAnimationRule(const AirDocument &doc, bool countsWritten = true)
{
    QSet<QTextElement *> live;
    for (QTextElement *e = doc.text.firstElement; e; e = e->next) {
        if (!e->valid || e->owner != &doc.text)
            return QStringLiteral("element list holds a dead element");
        live.insert(e);
    }
    int previousLine = -1;
    for (const QAnimation *a : doc.animations.animations()) {
        if (!live.contains(const_cast<QAnimation *>(a)))
            return QStringLiteral("the list holds an animation that is gone");
        const int line = a->firstBlock.blockNumber();
        if (line <= previousLine)
            return QStringLiteral("animations out of text order at line %1").arg(line);
        previousLine = line;
        int frameLine = line;
        for (const QAnimationFrame *f : a->frames) {
            if (!live.contains(const_cast<QAnimationFrame *>(f)))
                return QStringLiteral("animation %1 holds a frame that is gone").arg(a->number());
            if (f->animation != a)
                return QStringLiteral("frame of line %1 does not point back").arg(f->firstBlock.blockNumber());
            if (f->firstBlock.blockNumber() <= frameLine)
                return QStringLiteral("frames of animation %1 out of order").arg(a->number());
            frameLine = f->firstBlock.blockNumber();
        }
    }
    for (QTextElement *e : std::as_const(live)) {
        if (auto *f = qobject_cast<QAnimationFrame *>(e)) {
            if (f->animation && (!live.contains(f->animation) || !f->animation->frames.contains(f)))
                return QStringLiteral("frame of line %1 points to an animation that does not hold it")
                    .arg(f->firstBlock.blockNumber());
            for (int k = 0; k < 4; ++k) {
                QCollisionBoxes *d = f->declarations[k];
                if (d && (!live.contains(d) || d->frame != f || d->kind() != k))
                    return QStringLiteral("frame of line %1 holds a wrong declaration").arg(f->firstBlock.blockNumber());
            }
            for (QInterFrameElement *l : f->interFrames) {
                if (!live.contains(l) || l->frame != f)
                    return QStringLiteral("frame of line %1 holds a wrong loop line").arg(f->firstBlock.blockNumber());
            }
        }
        if (auto *d = qobject_cast<QCollisionBoxes *>(e)) {
            if (d->frame && (!live.contains(d->frame) || d->frame->declarations[d->kind()] != d))
                return QStringLiteral("declaration of line %1 points to a frame that does not hold it")
                    .arg(d->firstBlock.blockNumber());
            int boxLine = d->firstBlock.blockNumber();
            for (int i = 0; i < d->boxes.size(); ++i) {
                QCollisionBox *b = d->boxes.at(i);
                if (!live.contains(b) || b->declaration != d)
                    return QStringLiteral("declaration of line %1 holds a wrong box").arg(boxLine);
                if (b->firstBlock.blockNumber() <= boxLine)
                    return QStringLiteral("boxes out of order below line %1").arg(d->firstBlock.blockNumber());
                boxLine = b->firstBlock.blockNumber();
            }
            if (countsWritten) {
                const QString expected = QStringLiteral("%1: %2").arg(QCollisionBoxes::keyword(d->kind())).arg(d->boxes.size());
                if (d->firstBlock.text().trimmed().compare(expected, Qt::CaseInsensitive) != 0)
                    return QStringLiteral("line %1 reads '%2', expected '%3'")
                        .arg(d->firstBlock.blockNumber())
                        .arg(d->firstBlock.text(), expected);
            }
        }
        if (auto *b = qobject_cast<QCollisionBox *>(e)) {
            if (b->declaration && (!live.contains(b->declaration) || !b->declaration->boxes.contains(b)))
                return QStringLiteral("box of line %1 points to a declaration that does not hold it")
                    .arg(b->firstBlock.blockNumber());
        }
        if (auto *l = qobject_cast<QInterFrameElement *>(e)) {
            if (l->frame && (!live.contains(l->frame) || !l->frame->interFrames.contains(l)))
                return QStringLiteral("loop line %1 points to a frame that does not hold it")
                    .arg(l->firstBlock.blockNumber());
        }
    }
    return QString();
}

#endif // ANIMATIONFIXTURE_H
