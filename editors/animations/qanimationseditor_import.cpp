// Import of animations, and of the sprites they show, from another open project.

#include "animations/qanimationseditor.h"

#include "core/quserprompt.h"
#include <QMainWindow>
#include "enginetext/qanimation.h"
#include "enginetext/qanimationframe.h"
#include "enginetext/qanimations.h"
#include "enginetext/qsyntaxtexteditor.h"
#include "framework/qeditorhost.h"
#include "qproject.h"
#include "sprites/qsprite.h"
#include "sprites/qspritenumbers.h"
#include "sprites/qsprites.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

namespace {

QString tr2(const char *text)
{
    return QCoreApplication::translate("QAnimationsEditor", text);
}

// A frame's lines: its box, loop and interpolation lines and the frame line.
QString frameLines(const QAnimationFrame *f, const QTextDocument *document)
{
    QStringList lines;
    const int last = f->lastBlockNumber();
    for (int n = f->firstBlockNumber(); n <= last; ++n)
        lines << document->findBlockByNumber(n).text();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void QAnimationsEditor::projImport()
{
    forceStop();
    QEditorHost *c = host();
    if (!c || c->projectCount() < 2 || !m_animations) {
        QUserPrompt::instance()->warning(tr2("Warning"), tr2("You can't import from the destination project!"));
        return;
    }
    makeCurrent();
    animimport dialog(c->window(), c);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int n = importAnimations(dialog.values());
    const QString title = tr2("Import from another project...");
    if (n == 0)
        QUserPrompt::instance()->information(title, tr2("No animation imported!"));
    else
        QUserPrompt::instance()->information(
            title, QCoreApplication::translate("QAnimationsEditor", "%n animation(s) were imported!", nullptr, n));
}

int QAnimationsEditor::importAnimations(const animimport::Values &choice)
{
    // The handle must still be another open project: the list could be stale.
    QEditorHost *c = host();
    bool open = false;
    for (int i = 0; c && i < c->projectCount(); ++i)
        open = open || (c->project(i) == choice.source);
    QProject *source = choice.source;
    if (!open || !source || source == m_project || !source->animations || !m_animations)
        return 0;
    const QSyntaxTextEditor *sourceText = source->animations->source();
    if (!sourceText || !sourceText->document)
        return 0;

    const int start = m_animations->count() > 0 ? m_animations->currentAnimation + 1 : 0;
    int p = start;
    QList<QPoint> wanted;
    m_animations->beginMacro();
    for (int i = 0; i < source->animations->count(); ++i) {
        const QAnimation *from = source->animations->at(uint(i));
        if (choice.byGroup && (from->number() < choice.groupFrom || from->number() > choice.groupTo))
            continue;
        const int number =
            choice.renumber ? choice.addValue + (choice.add ? from->number() : 0) : from->number();
        QString text;
        QList<const QAnimationFrame *> copied;
        if (!choice.onlyIndexes) {
            text = from->text().replace(QChar(0x2029), QLatin1Char('\n'));
            if (choice.renumber)
                text.replace(QStringLiteral("[begin action %1]").arg(from->number()),
                             QStringLiteral("[Begin Action %1]").arg(number), Qt::CaseInsensitive);
            for (int f = 0; f < from->frameCount(); ++f)
                copied << from->frameAt(uint(f));
        } else {
            QStringList lines{QStringLiteral("[Begin Action %1]").arg(number)};
            for (int f = choice.indexFrom; f <= choice.indexTo && f < from->frameCount(); ++f) {
                copied << from->frameAt(uint(f));
                lines << frameLines(copied.last(), sourceText->document);
            }
            text = lines.join(QLatin1Char('\n'));
        }
        QAnimation *made = m_animations->insert(uint(p), number);
        if (!made)
            continue;
        made->setText(text);
        ++p;
        for (const QAnimationFrame *f : std::as_const(copied)) {
            if (!wanted.contains(f->sprite()))
                wanted << f->sprite();
        }
    }
    // The sprites are settled while the animations' step is open: a sprite
    // given the next free index takes the imported frames that show it along.
    QList<QPair<const QSprite *, uint>> copies;
    QStringList skipped;
    if (p > start && choice.importSprites && source->sprites && m_project && m_project->sprites) {
        // A number the archive (or an earlier copy) already has is asked
        // about: the engine shows only the first sprite of a number.
        QSpriteNumbers taken(m_project->sprites);
        QUserPrompt::Button remembered = QUserPrompt::NoButton;
        QHash<QPoint, int> moved;
        for (const QPoint &gi : std::as_const(wanted)) {
            if (gi.x() < 0 || gi.y() < 0)
                continue;
            const int found = source->sprites->find(0, uint(gi.x()), uint(gi.y()));
            if (found < 0)
                continue;
            uint index = uint(gi.y());
            QString why;
            if (!taken.settle(remembered, uint(gi.x()), index, 1, &why)) {
                if (!why.isEmpty())
                    skipped << QStringLiteral("%1,%2: %3").arg(gi.x()).arg(gi.y()).arg(why);
                continue;
            }
            taken.insert(uint(gi.x()), index);
            copies.append({source->sprites->at(uint(found)), index});
            if (index != uint(gi.y()))
                moved.insert(gi, int(index));
        }
        for (int a = start; !moved.isEmpty() && a < p; ++a) {
            QAnimation *made = m_animations->at(uint(a));
            for (int f = 0; f < made->frameCount(); ++f) {
                QAnimationFrame *frame = made->frameAt(uint(f));
                const auto to = moved.constFind(frame->sprite());
                if (to != moved.constEnd())
                    frame->setSpriteIndex(*to);
            }
        }
    }
    if (p > start)
        m_animations->currentAnimation = start;
    m_animations->endMacro();
    if (p == start)
        return 0;
    refreshList();
    syncTextCursor();

    if (!copies.isEmpty()) {
        QSprites *to = m_project->sprites;
        to->beginMacro();
        for (const auto &[s, index] : std::as_const(copies)) {
            QSprite *copy = to->add();
            copy->setInfo(QSubItem(s->itemGroup(), index), QPoint(s->offsetX(), s->offsetY()), nullptr, s->flags());
            copy->setImage(s->image(Default), Share, false, OwnPalette, QSubItem(1, 1));
        }
        to->endMacro();
    }
    if (!skipped.isEmpty())
        QUserPrompt::instance()->warning(
            tr2("Import from another project..."),
            tr2("These sprites were not imported:\n%1").arg(skipped.join(QLatin1Char('\n'))));
    return p - start;
}
