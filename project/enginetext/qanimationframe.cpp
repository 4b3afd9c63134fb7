/*
 * Translates between a frame line and its fields, and edits the box and loop lines that belong to
 * the frame. readTokens() fills the fields from the line; in the other direction the setters go
 * through setFrame(), which stores the values and writes the line that lineText() builds. Boxes
 * and loop lines are not fields: they are written or removed as lines of their own through the
 * owning editor, between beginEdit() and endEdit(). The pointers to them are only read or cleared
 * here, so code that has just inserted a line must look its element up again.
 */
#include "enginetext/qanimationframe.h"

#include "enginetext/qanimation.h"
#include "enginetext/qcollisionbox.h"
#include "enginetext/qcollisionboxes.h"
#include "enginetext/qinterframeelement.h"
#include "text/qtokenizer.h"

#include <QRegularExpression>
#include <QTextDocument>

#include <cmath>

namespace {

// Lets a reader ask for a field past the end of a short line and get null.
const QElementToken *tokenAt(const QList<QElementToken> &tokens, qsizetype i)
{
    return i >= 0 && i < tokens.size() ? &tokens.at(i) : nullptr;
}

// Integers and reals only: the comment token that a line above a group
// header carries is no field.
bool numberOf(const QElementToken *token, double &value)
{
    if (!token || (token->code != QTokenizer::Integer && token->code != QTokenizer::Real))
        return false;
    bool ok = false;
    const double v = token->text.toDouble(&ok);
    // On failure value keeps what it held, so a caller must test the result before using it.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// At most six significant digits, trailing zeros dropped, never an exponent:
// the line reader takes "1e+06" for the number 1 followed by other fields.
QString number(double value)
{
    // This form switches to an exponent below 0.0001 and from 1000000 upwards; other values, zero
    // included, are finished here, so the logarithm below does not meet zero.
    const QString general = QString::number(value, 'g', 6);
    if (!general.contains(QLatin1Char('e')) || !std::isfinite(value))
        return general;
    // Rounding to six digits comes first, because the fixed form would print more of them: 1234567
    // becomes 1234570. For 0.00001234 the magnitude is -5, which asks for 10 decimals and gives
    // "0.0000123400" before the zeros are cut.
    const double rounded = general.toDouble();
    const int magnitude = int(std::floor(std::log10(std::fabs(rounded))));
    QString fixed = QString::number(rounded, 'f', qMax(0, 5 - magnitude));
    // Only zeros behind a decimal point may go; without this test "1000000" would shrink to "1".
    if (fixed.contains(QLatin1Char('.'))) {
        while (fixed.endsWith(QLatin1Char('0')))
            fixed.chop(1);
        if (fixed.endsWith(QLatin1Char('.')))
            fixed.chop(1);
    }
    return fixed;
}

bool sameScale(double a, double b)
{
    // The tolerance is absolute, so rounding noise in a computed scale does not count as a change.
    return std::fabs(a - b) <= 1e-12;
}

// The kinds of line that stand above a frame line and count as part of the frame.
bool isFrameLineKind(int type)
{
    return type == CollisionBoxes || type == CollisionBox || type == InterFrame;
}

} // namespace

QTextElementType QAnimationFrame::type() const
{
    return AnimationFrame;
}

int QAnimationFrame::firstBlockNumber() const
{
    if (!firstBlock.isValid())
        return -1;
    int first = firstBlock.blockNumber();
    // Climbs over the lines that belong to the frame and stops at the first that is something else
    // or has no valid element, so a plain line in between cuts off what stands above it.
    for (QTextBlock b = firstBlock.previous(); b.isValid(); b = b.previous()) {
        QTextElement *e = QElementTextEditor::elementAt(b);
        if (!e || !e->valid || !isFrameLineKind(e->type()))
            break;
        first = b.blockNumber();
    }
    return first;
}

void QAnimationFrame::release()
{
    // The links are dropped because the pool may hand this object out for another line; the
    // declarations and loop elements themselves are not released here.
    animation = nullptr;
    for (QCollisionBoxes *&d : declarations)
        d = nullptr;
    interFrames.clear();
    pool().release(this);
}

// Fields and commas alternate, so the five required numbers are tokens 0, 2, 4, 6 and 8. Text that
// does not convert reads as 0.
void QAnimationFrame::readTokens(QList<QElementToken> &tokens)
{
    auto integer = [&tokens](qsizetype i) {
        const QElementToken *t = tokenAt(tokens, i);
        return t ? t->text.toInt() : 0;
    };
    // Group and index are limited to 16 bits: 40000 does not fit and reads as 0.
    auto shortInteger = [&tokens](qsizetype i) {
        const QElementToken *t = tokenAt(tokens, i);
        return t ? int(t->text.toShort()) : 0;
    };
    m_spriteGroup = shortInteger(0);
    m_spriteIndex = shortInteger(2);
    m_offsetX = integer(4);
    m_offsetY = integer(6);
    m_time = integer(8);

    m_flip = 0;
    // From here p follows the optional fields. An empty field has no token, so p rests on the
    // comma that ends the field, and each ++p steps over that comma. In "0,0, 0,0, 5, H, A" the
    // flip is token 10 and the blend token 12; in "0,0, 0,0, 5, , A" token 10 is already the comma
    // after the empty flip, and the blend is token 11.
    qsizetype p = 10;
    if (tokens.size() > 10 && tokens.at(10).code == QTokenizer::Identifier) {
        const QString &flip = tokens.at(10).text;
        // Letters are looked for anywhere in the word, so "HV" and "vh" both set the two flags.
        if (flip.contains(QLatin1Char('v'), Qt::CaseInsensitive))
            m_flip |= FlipVertical;
        if (flip.contains(QLatin1Char('h'), Qt::CaseInsensitive))
            m_flip |= FlipHorizontal;
        p = 11;
    }

    m_blend = int(QAnimationFrameBlend::None);
    ++p;
    if (const QElementToken *t = tokenAt(tokens, p); t && t->code == QTokenizer::Identifier) {
        const QString &blend = t->text;
        if (blend.startsWith(QLatin1Char('a'), Qt::CaseInsensitive)) {
            m_blend = int(QAnimationFrameBlend::Addition);
            // The short forms carry fixed alphas: "A" is 256 and 256, and two characters, as in
            // "A1", are 256 and 128.
            if (blend.size() == 1) {
                m_target = QBlendTarget{256, 256};
            } else if (blend.size() == 2) {
                m_target = QBlendTarget{256, 128};
            } else {
                // "AS128D64" gives source 128 and destination 64. At most three digits are taken,
                // so each number fits in 16 bits.
                static const QRegularExpression alphas(QStringLiteral("^as(\\d{1,3})d(\\d{1,3})$"),
                                                       QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = alphas.match(blend);
                if (m.hasMatch())
                    m_target = QBlendTarget{m.captured(1).toUShort(), m.captured(2).toUShort()};
            }
        } else if (blend.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0) {
            m_blend = int(QAnimationFrameBlend::Subtraction);
        }
        // A word that names no known blend still fills the field, so p moves on and the scale is
        // read from the right place.
        ++p;
    }

    double value = 0;
    // Scales left out count as 1 and an angle left out as 0. When a field holds no number, p stays
    // on its comma, and the next ++p reaches the following field.
    m_scale = QPointF(1, 1);
    ++p;
    if (numberOf(tokenAt(tokens, p), value)) {
        m_scale.setX(value);
        ++p;
    }
    ++p;
    if (numberOf(tokenAt(tokens, p), value)) {
        m_scale.setY(value);
        ++p;
    }
    m_angle = 0;
    ++p;
    if (numberOf(tokenAt(tokens, p), value))
        m_angle = value;
}

int QAnimationFrame::index() const
{
    if (!animation)
        return 0;
    // The cast only matches the list's element type; the frame is compared by address and not
    // changed.
    return int(animation->frames.indexOf(const_cast<QAnimationFrame *>(this)));
}

void QAnimationFrame::setFrame(QPoint sprite, QPoint offset, int time, int flip, int blend,
                               QBlendTarget target, const QPointF &scale, double angle)
{
    // Compared before the fields are overwritten. Scales within 1e-12 of the old ones count as
    // equal, while the angle must match exactly.
    const bool changed = sprite.x() != m_spriteGroup || sprite.y() != m_spriteIndex
        || offset.x() != m_offsetX || offset.y() != m_offsetY || time != m_time || flip != m_flip
        || blend != m_blend || target != m_target || !sameScale(scale.x(), m_scale.x())
        || !sameScale(scale.y(), m_scale.y()) || angle != m_angle;
    m_spriteGroup = sprite.x();
    m_spriteIndex = sprite.y();
    m_offsetX = offset.x();
    m_offsetY = offset.y();
    m_time = time;
    m_flip = flip;
    m_blend = blend;
    m_target = target;
    m_scale = scale;
    m_angle = angle;
    // The comment is taken from the old line before setLineText() replaces it; otherwise it would
    // be lost.
    if (changed)
        setLineText(lineText() + trailingComment(), false);
}

// The comment ending the frame's line, with the blanks before it (one space
// when there were none); empty when the line has none. A frame line holds no
// quoted text, so its first ';' starts the comment.
QString QAnimationFrame::trailingComment() const
{
    if (!firstBlock.isValid())
        return QString();
    const QString line = firstBlock.text();
    int start = int(line.indexOf(QLatin1Char(';')));
    if (start < 0)
        return QString();
    // Takes the blanks along so that the comment keeps its distance: "5  ; walk" yields "  ;
    // walk", and "5;walk" yields " ;walk".
    while (start > 0 && (line.at(start - 1) == QLatin1Char(' ') || line.at(start - 1) == QLatin1Char('\t')))
        --start;
    QString comment = line.mid(start);
    if (!comment.at(0).isSpace())
        comment.prepend(QLatin1Char(' '));
    return comment;
}

// Each optional field is written only when it or a later one differs from
// its default; an empty field stands as a lone comma.
QString QAnimationFrame::lineText() const
{
    // Decide how far the line must reach: a later field that is set forces the empty ones before
    // it to be written, since readTokens() finds fields by position.
    const bool scaled = m_scale.x() != 1 || m_scale.y() != 1;
    const bool rotated = m_angle != 0;
    QString line = QStringLiteral("%1,%2, %3,%4, %5")
                       .arg(m_spriteGroup)
                       .arg(m_spriteIndex)
                       .arg(m_offsetX)
                       .arg(m_offsetY)
                       .arg(m_time);

    switch (m_flip) {
    case 0:
        if (m_blend == int(QAnimationFrameBlend::None) && !scaled && !rotated)
            return line;
        // Holds the place of the empty flip. A frame with only a horizontal scale of 2 ends as "5,
        // , , 2".
        line += QLatin1String(", ");
        break;
    case FlipVertical | FlipHorizontal:
        line += QLatin1String(", HV");
        break;
    case FlipVertical:
        line += QLatin1String(", V");
        break;
    case FlipHorizontal:
        line += QLatin1String(", H");
        break;
    default:
        break;
    }

    switch (QAnimationFrameBlend(m_blend)) {
    case QAnimationFrameBlend::None:
        if (!scaled && !rotated)
            return line;
        line += QLatin1String(", ");
        break;
    case QAnimationFrameBlend::Addition:
        // The inverse of the short forms in readTokens(); other pairs are spelled out, such as
        // "AS128D64".
        if (m_target == QBlendTarget{256, 256})
            line += QLatin1String(", A");
        else if (m_target == QBlendTarget{256, 128})
            line += QLatin1String(", A1");
        else
            line += QStringLiteral(", AS%1D%2").arg(m_target.source).arg(m_target.destination);
        break;
    case QAnimationFrameBlend::Subtraction:
        line += QLatin1String(", S");
        break;
    default:
        break;
    }

    // With only the vertical scale at 2 the line ends "5, , ,,2": a lone comma stands for the
    // horizontal scale, and readTokens() finds the 2 in the vertical place.
    if (m_scale.x() != 1)
        line += QLatin1String(", ") + number(m_scale.x());
    else if (m_scale.y() != 1 || rotated)
        line += QLatin1Char(',');
    else
        return line;

    if (m_scale.y() != 1)
        line += QLatin1Char(',') + number(m_scale.y());
    else if (rotated)
        line += QLatin1String(", ");
    else
        return line;

    // With only an angle of 45 the line ends "5, , ,, , 45", five commas before the angle, as
    // readTokens() counts them.
    if (rotated)
        line += QLatin1String(", ") + number(m_angle);
    return line;
}

// Like the setters below, passes the present values of the other fields along, so that comparing
// and rewriting stay in setFrame().
void QAnimationFrame::setSpriteGroup(int group)
{
    setFrame(QPoint(group, m_spriteIndex), offset(), m_time, m_flip, m_blend, m_target, m_scale, m_angle);
}

void QAnimationFrame::setSpriteIndex(int index)
{
    setFrame(QPoint(m_spriteGroup, index), offset(), m_time, m_flip, m_blend, m_target, m_scale, m_angle);
}

void QAnimationFrame::setOffsetX(int x)
{
    setFrame(sprite(), QPoint(x, m_offsetY), m_time, m_flip, m_blend, m_target, m_scale, m_angle);
}

void QAnimationFrame::setOffsetY(int y)
{
    setFrame(sprite(), QPoint(m_offsetX, y), m_time, m_flip, m_blend, m_target, m_scale, m_angle);
}

void QAnimationFrame::setOffset(QPoint offset)
{
    setFrame(sprite(), offset, m_time, m_flip, m_blend, m_target, m_scale, m_angle);
}

void QAnimationFrame::setTime(int time)
{
    setFrame(sprite(), offset(), time, m_flip, m_blend, m_target, m_scale, m_angle);
}

// The value combines the Flip flags: 0 is no flip, 3 is both and is written as "HV".
void QAnimationFrame::setFlip(int flip)
{
    setFrame(sprite(), offset(), m_time, flip, m_blend, m_target, m_scale, m_angle);
}

// The alphas stay stored when the mode leaves addition, although the line then no longer shows
// them.
void QAnimationFrame::setBlendMode(int blend)
{
    setFrame(sprite(), offset(), m_time, m_flip, blend, m_target, m_scale, m_angle);
}

// The alpha appears in the line only while the mode is addition.
void QAnimationFrame::setBlendSource(quint16 alpha)
{
    setFrame(sprite(), offset(), m_time, m_flip, m_blend, QBlendTarget{alpha, m_target.destination},
             m_scale, m_angle);
}

void QAnimationFrame::setBlendDestination(quint16 alpha)
{
    setFrame(sprite(), offset(), m_time, m_flip, m_blend, QBlendTarget{m_target.source, alpha},
             m_scale, m_angle);
}

// Changes mode and alphas with one rewrite of the line, where separate setters could cause up to
// three.
void QAnimationFrame::setBlend(int blend, QBlendTarget target)
{
    setFrame(sprite(), offset(), m_time, m_flip, blend, target, m_scale, m_angle);
}

void QAnimationFrame::setScaleX(double x)
{
    setFrame(sprite(), offset(), m_time, m_flip, m_blend, m_target, QPointF(x, m_scale.y()), m_angle);
}

void QAnimationFrame::setScaleY(double y)
{
    setFrame(sprite(), offset(), m_time, m_flip, m_blend, m_target, QPointF(m_scale.x(), y), m_angle);
}

void QAnimationFrame::setAngle(double angle)
{
    setFrame(sprite(), offset(), m_time, m_flip, m_blend, m_target, m_scale, angle);
}

void QAnimationFrame::setSpriteOffsetTime(QPoint sprite, QPoint offset, int time)
{
    setFrame(sprite, offset, time, m_flip, m_blend, m_target, m_scale, m_angle);
}

QCollisionBoxes *QAnimationFrame::boxes(int kind) const
{
    // The range test keeps a wrong kind from reading outside the four entries.
    return kind >= 0 && kind < 4 ? declarations[kind] : nullptr;
}

QCollisionBox *QAnimationFrame::insertBox(int kind, const QRect &r)
{
    QElementTextEditor *editor = owner;
    if (!editor || kind < 0 || kind > 3)
        return nullptr;
    editor->beginEdit();
    if (!declarations[kind]) {
        // Declarations written here stand in the order Clsn1Default,
        // Clsn2Default, Clsn1, Clsn2 above the frame line.
        QTextElement *anchor = nullptr;
        // The anchor is the nearest existing declaration that must come after the new one. A new
        // Clsn1 looks only for Clsn2, while a new Clsn1Default tries the other three in their
        // order. Clsn2 comes last, so it needs only the frame itself.
        switch (kind) {
        case Attack:
            anchor = declarations[Collision];
            break;
        case AttackDefault:
            anchor = declarations[CollisionDefault] ? declarations[CollisionDefault]
                : declarations[Attack]                ? declarations[Attack]
                                                      : declarations[Collision];
            break;
        case CollisionDefault:
            anchor = declarations[Attack] ? declarations[Attack] : declarations[Collision];
            break;
        default:
            break;
        }
        if (!anchor)
            anchor = this;
        // The count starts at 0 because the box is added separately below.
        editor->insertLineBefore(anchor, QCollisionBoxes::keyword(kind) + QLatin1String(": 0"), true);
    }
    QCollisionBox *box = nullptr;
    // Looked up again, since a declaration written just above is not entered here; without one the
    // result is null.
    if (QCollisionBoxes *decl = declarations[kind])
        box = decl->insert(r);
    editor->endEdit();
    return box;
}

void QAnimationFrame::pasteBoxes(const QString &text)
{
    QElementTextEditor *editor = owner;
    if (!editor)
        return;

    struct Token
    {
        int code;
        QString text;
    };
    QList<QList<Token>> lines;
    QString normalized = text;
    // Text copied from a document separates lines with U+2029 or U+2028. A "\r\n" pair becomes two
    // breaks, and the empty line between them is dropped below because it has no tokens.
    normalized.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    normalized.replace(QChar::LineSeparator, QLatin1Char('\n'));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList rawLines = normalized.split(QLatin1Char('\n'));
    for (const QString &raw : rawLines) {
        QTokenizer tok(raw);
        QList<Token> tokens;
        for (int code = tok.next(); code != QTokenizer::End; code = tok.next()) {
            if (code != QTokenizer::LineEnd)
                tokens.append({code, tok.text()});
        }
        if (!tokens.isEmpty())
            lines.append(tokens);
    }

    // Only the "Clsn" start and the bracket are checked; the kind of a pasted box comes from its
    // declaration line.
    auto isBoxLine = [](const QList<Token> &line) {
        return line.size() >= 2 && line.at(0).code == QTokenizer::Identifier
            && line.at(0).text.startsWith(QLatin1String("clsn"), Qt::CaseInsensitive)
            && line.at(1).code == QTokenizer::LeftBracket;
    };
    // In "Clsn2[0] = 1, 2, 3, 4" the coordinates are tokens 5, 7, 9 and 11. The fallbacks of 0 and
    // -1 make a line without coordinates an empty rectangle, because QRect counts its bottom right
    // corner as inside.
    auto coordinate = [](const QList<Token> &line, int i, int fallback) {
        return i < line.size() && line.at(i).code == QTokenizer::Integer ? line.at(i).text.toInt()
                                                                         : fallback;
    };

    editor->beginEdit();
    qsizetype li = 0;
    // A line that starts with something other than a word, such as a frame line, ends the paste.
    while (li < lines.size() && lines.at(li).first().code == QTokenizer::Identifier) {
        const QList<Token> &decl = lines.at(li);
        const QString &keyword = decl.first().text;
        // "Clsn1" gives 0, "Clsn2" 1, "Clsn1Default" 2 and "Clsn2Default" 3, the numbering
        // insertBox() expects.
        int kind = keyword.startsWith(QLatin1String("clsn2"), Qt::CaseInsensitive) ? 1 : 0;
        if (keyword.endsWith(QLatin1String("default"), Qt::CaseInsensitive))
            kind += 2;
        // Advances before the check below, so that a skipped line cannot hold the loop in place.
        ++li;
        // Also passes over box lines beyond the declared count, which have a bracket where the
        // colon should be.
        if (decl.size() < 3 || decl.at(1).code != QTokenizer::Colon
            || decl.at(2).code != QTokenizer::Integer)
            continue;
        // The count on the declaration line is only a claim: the boxes are
        // the box lines that really follow it.
        const qint64 count = decl.at(2).text.toLongLong();
        // Stops at whichever runs out first: a count of 3 above two box lines inserts two, and a
        // count of 1 inserts only the first.
        for (qint64 n = 0; n < count && li < lines.size() && isBoxLine(lines.at(li)); ++n, ++li) {
            const QList<Token> &box = lines.at(li);
            const QPoint topLeft(coordinate(box, 5, 0), coordinate(box, 7, 0));
            const QPoint bottomRight(coordinate(box, 9, -1), coordinate(box, 11, -1));
            insertBox(kind, QRect(topLeft, bottomRight));
        }
    }
    editor->endEdit();
}

QElementCursor QAnimationFrame::selectBoxes() const
{
    QElementCursor c;
    if (!owner || !firstBlock.isValid())
        return c;
    c = QElementCursor(owner);
    const int frameStart = firstBlock.position();

    int start = frameStart;
    // Keeps climbing after a hit, so start ends at the topmost declaration. The previous frame or
    // the header is the limit, as declarations beyond it belong elsewhere.
    for (QTextElement *e = previous; e; e = e->previous) {
        if (!e->valid)
            continue;
        const int t = e->type();
        if (t == AnimationFrame || (e->flags() & GroupHeader))
            break;
        if (t == CollisionBoxes)
            start = e->firstBlock.position();
    }

    int end = frameStart;
    // Looks for the lowest box. If a declaration comes first it has no boxes, and the selection
    // then runs down to the start of the frame line.
    for (QTextElement *e = previous; e; e = e->previous) {
        if (!e->valid)
            continue;
        const int t = e->type();
        if (t == CollisionBox) {
            // A block's length includes its separator: a line of 10 characters at position 50 has
            // length 11, so the end is 60, behind the last character.
            end = e->firstBlock.position() + e->firstBlock.length() - 1;
            break;
        }
        if (t == CollisionBoxes || t == AnimationFrame || (e->flags() & GroupHeader))
            break;
    }
    // The anchor goes to the start and the cursor to the end; with neither declarations nor boxes
    // both are at the frame line and nothing is selected.
    c.cursor.setPosition(start);
    c.cursor.setPosition(end, QTextCursor::KeepAnchor);
    return c;
}

bool QAnimationFrame::checkInterFrame(int kind) const
{
    for (QInterFrameElement *e : interFrames) {
        if (e->kind() == kind)
            return true;
    }
    return false;
}

void QAnimationFrame::setInterFrame(int kind, bool on)
{
    QElementTextEditor *editor = owner;
    // Leaves when the kind has no name or the line is already in the wanted state, which also
    // prevents a second line of the same kind.
    if (!editor || interFrameName(kind).isNull() || checkInterFrame(kind) == on)
        return;
    editor->beginEdit();
    if (on) {
        editor->insertLineBefore(this, interFrameName(kind), false);
    } else {
        // The element is found first and removed after the loop, so that the list is not altered
        // while it is being walked.
        QInterFrameElement *line = nullptr;
        for (QInterFrameElement *e : std::as_const(interFrames)) {
            if (e->kind() == kind) {
                line = e;
                break;
            }
        }
        if (line)
            line->remove(true);
    }
    editor->endEdit();
}

ObjectPool<QAnimationFrame> &QAnimationFrame::pool()
{
    static ObjectPool<QAnimationFrame> p;
    return p;
}

// Mirrors pixel positions counted from 0, hence the extra 1: in a sprite 10 wide, x = 3 becomes 6,
// and flipping again gives 3.
QPoint flippedAxis(int x, int y, int width, int height, int flip)
{
    if (flip & QAnimationFrame::FlipHorizontal)
        x = width - x - 1;
    if (flip & QAnimationFrame::FlipVertical)
        y = height - y - 1;
    return QPoint(x, y);
}

QTextElementType FrameReg::type() const
{
    return AnimationFrame;
}

quint32 FrameReg::firstCharTest() const
{
    return 2;
}

bool FrameReg::match(int stage, const QElementToken &token)
{
    // The five numbers and four commas fill stages 0 to 8, even stages being numbers. What follows
    // is left to readTokens(), so odd optional fields do not stop a line from being a frame.
    if (stage >= 9)
        return true;
    return token.code == (stage % 2 == 0 ? QTokenizer::Integer : QTokenizer::Comma);
}

QTextElement *FrameReg::create()
{
    return QAnimationFrame::pool().acquire();
}
