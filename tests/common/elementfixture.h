#ifndef ELEMENTFIXTURE_H
#define ELEMENTFIXTURE_H

// A small vocabulary and a document that runs the structural pass, for the
// tests of the text-element framework and the parameter groups.

#include "text/qelementtexteditor.h"
#include "text/qfileparam.h"
#include "text/qintnparam.h"
#include "text/qnamecomment.h"
#include "text/qparamgroup.h"
#include "text/qsingletonparamgroup.h"
#include "text/qstringparam.h"
#include "text/qtextelementreg.h"
#include "text/qtexteditorblockdata.h"
#include "text/qunknowngroup.h"
#include "text/qversionparam.h"

#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using Sub = QTextElementSubType;

// A DEF-like vocabulary plus a few grammar-only parameters, then the common
// recognisers, in the order the program registers them.
inline void registerTestVocabulary()
{
    registerTextElement(new SingletonGroupReg("info", nullptr, Sub::Info));
    registerTextElement(new ParamReg<QStringParam>("name", ParamName, Sub::ValueString));
    registerTextElement(new ParamReg<QIntNParam>("localcoord", ParamLocalCoord, Sub::ValueIntegerList));
    registerTextElement(new ParamReg<QVersionParam>("mugenversion", ParamMugenVersion, Sub::ValueVersion));
    registerTextElement(new SingletonGroupReg("files", nullptr, Sub::Files));
    registerTextElement(new ParamReg<QFileParam>("sprite", ParamSprite, Sub::ValueFile));
    registerTextElement(new ParamReg<QFileParam>("anim", ParamAnim, Sub::ValueFile));
    registerTextElement(new ParamReg<QFileParam>("cmd", ParamCmd, Sub::ValueFile));
    registerTextElement(new ParamReg<QFileParam>("st", paramIdWithIndex(ParamState, 13), Sub::ValueFile));
    for (int i = 0; i <= 2; ++i) {
        registerTextElement(new ParamReg<QFileParam>(QStringLiteral("st%1").arg(i),
                                                     paramIdWithIndex(ParamState, i), Sub::ValueFile));
    }
    registerTextElement(new SingletonGroupReg("bgdef", nullptr, Sub::BGDef));
    registerTextElement(new SingletonGroupReg("scene", "def", Sub::SceneDef));
    // Grammar-only kinds, read into the classes that can hold them.
    registerTextElement(new ParamReg<QStringParam>("ident", QGroupParamID(40), Sub::ValueIdentifier));
    registerTextElement(new ParamReg<QIntNParam>("count", QGroupParamID(41), Sub::ValueInteger));
    registerTextElement(new ParamReg<QIntNParam>("speed", QGroupParamID(42), Sub::ValueNumber));
    registerTextElement(new ParamReg<QIntNParam>("scale", QGroupParamID(43), Sub::ValueNumberList));
    registerCommonElements();
}

// Records what each analysis run reported, and runs the structural pass the
// way the project text file does.
class TestDocument : public QElementTextEditor
{
public:
    struct Record
    {
        QTextElementChangeKind kind;
        QTextElement *element;
        int type;
        int subType;
        bool validDuringDelivery;
        bool linkedDuringDelivery;
        int line; // -1 when the element's line is gone
    };

    explicit TestDocument(bool connectChanges = true)
        : QElementTextEditor(connectChanges)
    {
        connect(this, &QElementTextEditor::updated, this, [this](bool changed) { updates.append(changed); });
    }

    QString fileName() const override { return QString(); }
    void reload(const QString &) override {}

    void elementsChanged(QList<QTextElementChange> &changes) override
    {
        linkParameterGroups(changes);
        QList<Record> run;
        for (const QTextElementChange &c : changes) {
            run.append({c.kind, c.element, int(c.element->type()), int(c.element->subType()),
                        c.element->valid, c.element->owner == this,
                        c.element->firstBlock.isValid() ? c.element->firstBlock.blockNumber() : -1});
        }
        runs.append(run);
        QElementTextEditor::elementsChanged(changes);
    }

    void enableVocabulary()
    {
        enableElements(true, NameComment, 0);
        enableElements(true, UnknownGroup, 0);
        enableElements(true, SingletonGroup, Sub::Info);
        enableElements(true, SingletonGroup, Sub::Files);
        enableElements(true, SingletonGroup, Sub::BGDef);
        enableElements(true, SingletonGroup, Sub::SceneDef);
        for (int k = 1; k <= 9; ++k)
            enableElements(true, Parameter, k);
    }

    void setText(const QString &text) { document->setPlainText(text); }
    QString text() const { return document->toPlainText(); }

    void clearLog()
    {
        runs.clear();
        updates.clear();
    }

    QList<QTextElement *> elements() const
    {
        QList<QTextElement *> list;
        for (QTextElement *e = firstElement; e; e = e->next)
            list.append(e);
        return list;
    }

    QTextElement *elementOnLine(int line) const
    {
        return QElementTextEditor::elementAt(document->findBlockByNumber(line));
    }

    template <class T>
    T *on(int line) const
    {
        return qobject_cast<T *>(elementOnLine(line));
    }

    // Position of the start of a line, or of a column in it.
    int pos(int line, int column = 0) const
    {
        return document->findBlockByNumber(line).position() + column;
    }

    // Replaces the characters [from, to) with text through a plain cursor, as
    // the user's typing does.
    void edit(int from, int to, const QString &text)
    {
        QTextCursor c(document);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.insertText(text);
    }

    // What an element read from its line.
    static QString valueOf(QTextElement *e)
    {
        if (auto *c = qobject_cast<QNameComment *>(e))
            return c->name();
        QString name;
        if (auto *p = qobject_cast<QGroupParam *>(e))
            name = p->name() + QLatin1Char('#') + QString::number(p->id, 16) + QLatin1Char('=');
        if (auto *s = qobject_cast<QStringParam *>(e))
            return name + s->text();
        if (auto *v = qobject_cast<QVersionParam *>(e))
            return name + QString::number(v->version, 16);
        if (auto *n = qobject_cast<QIntNParam *>(e)) {
            QStringList numbers;
            for (int i = 0; i < n->count; ++i)
                numbers << QString::number(n->values[i]);
            return name + numbers.join(QLatin1Char(','));
        }
        return name;
    }

    // "line:type:subType:value" for every element in list order.
    QStringList describe() const
    {
        QStringList out;
        for (QTextElement *e = firstElement; e; e = e->next) {
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(e->firstBlock.blockNumber())
                       .arg(int(e->type()))
                       .arg(int(e->subType()))
                       .arg(valueOf(e));
        }
        return out;
    }

    QList<QList<Record>> runs;
    QList<bool> updates;
};

// What a full analysis of the same text gives.
inline QStringList freshDescription(const QString &text)
{
    TestDocument fresh;
    fresh.enableVocabulary();
    fresh.setText(text);
    return fresh.describe();
}

// Every link the framework and the structural pass keep, checked against the
// text. Returns an empty string when all hold, else the first broken rule.
inline QString brokenRule(const TestDocument &doc)
{
    int lastLine = -1;
    QSet<QTextElement *> listed;
    for (QTextElement *e = doc.firstElement; e; e = e->next) {
        if (!e->valid)
            return QStringLiteral("invalid element left in the list");
        if (e->owner != &doc)
            return QStringLiteral("element of another owner");
        if (e->next && e->next->previous != e)
            return QStringLiteral("broken back link");
        const int line = e->firstBlock.blockNumber();
        if (line <= lastLine)
            return QStringLiteral("list out of document order at line %1").arg(line);
        lastLine = line;
        if (QElementTextEditor::elementAt(e->firstBlock) != e)
            return QStringLiteral("line %1 does not carry its element").arg(line);
        listed.insert(e);
    }
    if (doc.firstElement && doc.firstElement->previous)
        return QStringLiteral("head has a previous element");
    if (doc.lastElement() && doc.lastElement()->next)
        return QStringLiteral("tail has a next element");
    for (QTextBlock b = doc.document->begin(); b.isValid(); b = b.next()) {
        QTextElement *e = QElementTextEditor::elementAt(b);
        if (e && !listed.contains(e))
            return QStringLiteral("line %1 carries an unlisted element").arg(b.blockNumber());
    }
    for (QTextElement *e : listed) {
        if (auto *g = qobject_cast<QParamGroup *>(e)) {
            QSet<quint32> ids;
            int previousLine = -1;
            for (QGroupParam *p : g->params) {
                if (!listed.contains(p))
                    return QStringLiteral("group holds a parameter that is gone");
                if (p->group != g)
                    return QStringLiteral("parameter of line %1 does not point back").arg(p->firstBlock.blockNumber());
                if (ids.contains(p->id))
                    return QStringLiteral("two parameters of one id in a group");
                ids.insert(p->id);
                const int line = p->firstBlock.blockNumber();
                if (line <= previousLine)
                    return QStringLiteral("group parameters out of document order");
                previousLine = line;
                QTextElement *header = p->findPrevious(GroupHeader, 0);
                if (header != g)
                    return QStringLiteral("parameter of line %1 lies outside its group").arg(line);
            }
        }
        if (auto *p = qobject_cast<QGroupParam *>(e)) {
            if (p->group && (!listed.contains(p->group) || !p->group->params.contains(p)))
                return QStringLiteral("parameter of line %1 points to a group that does not hold it")
                    .arg(p->firstBlock.blockNumber());
            // Outside its group only while the group holds another of its id.
            auto *g = qobject_cast<QParamGroup *>(p->findPrevious(GroupHeader, 0));
            if (!p->group && g && !g->findById(p->id))
                return QStringLiteral("parameter of line %1 left outside its group").arg(p->firstBlock.blockNumber());
        }
        if (auto *c = qobject_cast<QNameComment *>(e)) {
            if (c->group && (!listed.contains(c->group) || c->group->nameComment != c))
                return QStringLiteral("name comment of line %1 points to a group that is not named by it")
                    .arg(c->firstBlock.blockNumber());
        }
        if (auto *h = qobject_cast<QGroupHeader *>(e)) {
            if (h->nameComment && (!listed.contains(h->nameComment) || h->nameComment->group != h))
                return QStringLiteral("group of line %1 named by a comment that does not point back")
                    .arg(h->firstBlock.blockNumber());
        }
    }
    return QString();
}

#endif // ELEMENTFIXTURE_H
