#ifndef QTEXTELEMENT_H
#define QTEXTELEMENT_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBlock>

class QElementTextEditor;
class QTextElement;
struct QElementCursor;

// Kinds of recognised lines. The values are bits: a recogniser and the
// elements it makes report the same value, and element flags combine them
// with the QTextElementFlag bits below.
enum QTextElementType : uint {
    NameComment = 8,
    Parameter = 16,
    UnknownGroup = 32,
    SingletonGroup = 64,
    Animation = 128,
    AnimationFrame = 256,
    CollisionBoxes = 512,
    CollisionBox = 1024,
    InterFrame = 2048,
    Command = 4096
};

// Low bits of QTextElement::flags(), below every type bit.
enum QTextElementFlag : uint {
    LineElement = 1,
    GroupHeader = 2,
    ParamGroup = 4
};

// The kind within a type: 1 to 9 are the value kinds of parameters, 10 to 29
// the kinds of named groups.
enum class QTextElementSubType : int {
    None = 0,
    ValueString = 1,
    ValueIdentifier = 2,
    ValueInteger = 3,
    ValueIntegerList = 4,
    ValueNumber = 5,
    ValueNumberList = 6,
    ValueCommand = 7,
    ValueVersion = 8,
    ValueFile = 9,
    StageBG = 10,
    TitleBG = 11,
    SelectBG = 12,
    VersusBG = 13,
    VictoryBG = 14,
    OptionBG = 15,
    Info = 16,
    Files = 17,
    Arcade = 18,
    BGDef = 19,
    StageInfo = 20,
    PlayerInfo = 21,
    Camera = 22,
    TitleBGDef = 23,
    SelectBGDef = 24,
    VersusBGDef = 25,
    VictoryBGDef = 26,
    OptionBGDef = 27,
    SceneDef = 28,
    Def = 29
};

// Identifies a parameter whatever case the text spells its name in. The low
// 16 bits are the id; state and palette parameters carry an index in the high
// 16 bits (see paramIdWithIndex).
enum QGroupParamID : quint32 {
    ParamNone = 0,
    ParamName = 1,
    ParamLocalCoord = 2,
    ParamMugenVersion = 3,
    ParamSprite = 4,
    ParamSpr = 5,
    ParamSff = 6,
    ParamAnim = 7,
    ParamSound = 8,
    ParamCmd = 9,
    ParamState = 10,
    ParamPalette = 11,
    ParamFile = 12,
    ParamCommand = 31
};

inline QGroupParamID paramIdWithIndex(QGroupParamID id, int index)
{
    return QGroupParamID((quint32(id) & 0xFFFFu) | (quint32(index) << 16));
}

// One token of a line as the recognisers and readTokens see it.
struct QElementToken
{
    int code = 0;      // token code of the tokenizer; 1 for the comment and end tokens
    int column = -1;   // where the token starts on its line; -1 for the comment and end tokens
    QString text;      // a string's text without its quotes, a real as the tokenizer wrote it
    int end = -1;      // the column just past the token's last character on its line

};

enum class QTextElementChangeKind : int {
    Removed = 0,
    Added = 1,
    Updated = 2
};

// What one analysis run did to one element. A Removed element is still linked
// (with valid false) while the change list is delivered and is released right
// after, so receivers must not keep it. When its line was deleted its
// firstBlock is already invalid; when the line stays (emptied or read as
// another kind) firstBlock is still that line.
struct QTextElementChange
{
    QTextElementChangeKind kind = QTextElementChangeKind::Updated;
    QTextElement *element = nullptr;
};

// One recognised line (or group of lines) of a QElementTextEditor document.
// Elements are never deleted by the document: they go back to their class's
// pool through release() and are reused from there.
class QTextElement : public QObject
{
    Q_OBJECT
public:
    QTextElement();
    ~QTextElement() override;

    virtual uint flags() const;
    virtual QTextElementType type() const = 0;
    virtual QTextElementSubType subType() const;
    virtual int firstBlockNumber() const;
    virtual int lastBlockNumber() const;
    virtual void remove(bool flag = true);
    virtual void release() = 0;
    virtual void readTokens(QList<QElementToken> &tokens) = 0;

    int startPosition() const;
    int endPosition() const;
    void select(QElementCursor &cursor) const;
    void setLineText(const QString &text, bool reanalyse);

    QTextElement *previousValid() const;
    QTextElement *nextValid() const;
    QTextElement *findPrevious(uint mask, uint stop) const;
    QTextElement *findNext(uint mask, uint stop) const;
    QTextElement *findPreviousOf(int type, int subType) const;
    QTextElement *findNextOf(int type, int subType) const;

    // Set by the document; null while the element rests in its pool.
    QElementTextEditor *owner = nullptr;
    QTextElement *previous = nullptr;
    QTextElement *next = nullptr;
    QTextBlock firstBlock;
    bool valid = true;
    // Advances each time the document hands the element back to its pool,
    // so that a holder who noted it can tell its element from a later reuse
    // of the same object.
    quint32 generation = 0;
};

// A reference to an element that does not keep it: get() is null once the
// element left its document (removed, emptied, read again as another kind,
// the document cleared, reloaded or destroyed), even when the pool has
// handed the same object to another line since, and once the pool deleted it.
template <class T>
class QTextElementRef
{
public:
    QTextElementRef() = default;
    explicit QTextElementRef(T *element)
        : m_element(element)
        , m_generation(element ? element->generation : 0)
    {
    }

    T *get() const
    {
        QTextElement *e = m_element.data();
        if (!e || e->generation != m_generation || !e->owner || !e->valid)
            return nullptr;
        return static_cast<T *>(e);
    }

private:
    QPointer<QTextElement> m_element;
    quint32 m_generation = 0;
};

#endif // QTEXTELEMENT_H
