#ifndef QELEMENTTEXTEDITOR_H
#define QELEMENTTEXTEDITOR_H

#include "text/qfilewatchobject.h"
#include "text/qtextelement.h"

#include <QHash>
#include <QList>
#include <QTextCursor>
#include <QVector>

class QTextDocument;
class QTextElementReg;
class QTokenizer;
class QElementTextEditor;

// A text cursor on an element document together with the document's editor.
struct QElementCursor
{
    QElementCursor() = default;
    explicit QElementCursor(QElementTextEditor *editor);

    QTextCursor cursor;
    QElementTextEditor *editor = nullptr;
};

// A text document kept split into recognised line elements. Every change of
// the text re-analyses the lines it touched and reports the elements it
// removed, added and updated.
class QElementTextEditor : public QFileWatchObject
{
    Q_OBJECT
public:
    explicit QElementTextEditor(bool connectChanges);
    ~QElementTextEditor() override;

    // Counts how often a kind was enabled; enabled while the count is above 0.
    // Nothing is analysed again: callers that change the kinds of a document
    // holding text run analyseAll() afterwards.
    void enableElements(bool on, int type, int subType);
    void enableElements(bool on, int type, QTextElementSubType subType)
    {
        enableElements(on, type, int(subType));
    }
    bool isEnabled(int type, int subType) const;

    void analyseAll();

    // Opens a block of edits, one undo step, closed by endEdit; blocks nest.
    // An outermost block opened with a joinKey above 0 joins the undo step of
    // the block before it when that block had the same key and nothing else
    // changed the document since (the changes a panel field sends while the
    // user types into it); 0 joins nothing.
    void beginEdit(quint64 joinKey = 0);
    // The same with the join decided by the caller: joinPrevious joins the
    // document's last undo step (edits that continue an earlier block of the
    // same operation, such as a script's run); false opens a step of its own.
    void beginEditJoined(bool joinPrevious);
    void endEdit();

    virtual void elementsChanged(QList<QTextElementChange> &changes);

    void insertText(QElementCursor &c, const QString &text);
    void removeText(QElementCursor &c);
    void appendLine(const QString &text);
    void insertLineAfter(QTextElement *e, const QString &text, bool afterFirstLine);
    void insertLineBefore(QTextElement *e, const QString &text, bool beforeOwnLine);

    // Recognises one line. tok has read the line's first token, whose code is
    // given (0 when the line holds none); tokens receives the line's tokens.
    QTextElementReg *recognizeLine(const QTextBlock &block, QTokenizer &tok, int code,
                                   QList<QElementToken> &tokens);

    // The element whose first line is block, or null.
    static QTextElement *elementAt(const QTextBlock &block);
    QTextElement *lastElement() const { return m_lastElement; }

    QTextDocument *document = nullptr;
    QElementCursor editCursor;
    int suppressCount = 0;
    int editDepth = 0;
    bool pendingChange = false;
    QTextElement *firstElement = nullptr;
    QHash<quint64, int> enabledKinds;

signals:
    void update(QElementTextEditor *editor, QList<QTextElementChange> &changes);
    void updated(bool elementsAddedOrRemoved);

public slots:
    void contentsChanged(int position, int charsRemoved, int charsAdded);

private:
    // With whole false, the line is read only as far as its kind is
    // decided and its element reads tokens: tokens may then end early.
    QTextElementReg *recognize(const QTextBlock &block, const QString &line, QTokenizer &tok,
                               int code, QList<QElementToken> &tokens, bool whole = true);

    struct LineResult
    {
        bool added = false;
        bool removed = false;
        bool updated = false;
    };

    LineResult analyseLine(QTextBlock block, QList<QTextElementChange> &changes, bool full,
                           QTextElement *&above, bool &aboveKnown);
    void orphan(QTextElement *e, QList<QTextElementChange> &changes);
    void orphanDeleted(QTextElement *e, QList<QTextElementChange> &changes);
    void insertAfter(QTextElement *e, QTextElement *after);
    void unlink(QTextElement *e);
    void releaseElement(QTextElement *e);
    void deliver(QList<QTextElementChange> &changes, bool changed);
    const QVector<QTextElementReg *> &enabledRecognisers();

    QTextElement *m_lastElement = nullptr;
    // The key of the last outermost block while no change came after it.
    quint64 m_joinKey = 0;
    QVector<QTextElementReg *> m_enabledRegs;
    quint64 m_enabledRegistryGeneration = 0;
    bool m_enabledRegsDirty = true;
    QList<QElementToken> m_tokens;
};

#endif // QELEMENTTEXTEDITOR_H
