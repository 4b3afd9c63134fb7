/*
 * Turns the notation of a command line into a list of steps and produces text from that list.
 * readTokens gathers keys and modifiers in one step until a comma closes it, with keyOf
 * translating the key names. toString, value and length work from the finished steps and never
 * look at the line again, so the original spelling is not kept: "~0a" comes back as "~a".
 */
#include "enginetext/qcommandparam.h"

#include "text/qtokenizer.h"

#include <limits>

QCommandParam::QCommandParam()
{
    valueKind = QTextElementSubType::ValueCommand;
}

void QCommandParam::release()
{
    steps.clear();
    resetParam();
    pool().release(this);
}

quint32 QCommandParam::keyOf(QStringView notation)
{
    struct Entry {
        const char16_t *text;
        quint32 keys;
    };
    using K = QCommandStep;
    static const Entry table[] = {
        {u"U", K::Up},           {u"D", K::Down},           {u"B", K::Back},
        {u"F", K::Forward},      {u"UB", K::Up | K::Back},  {u"UF", K::Up | K::Forward},
        {u"DB", K::Down | K::Back}, {u"DF", K::Down | K::Forward},
        {u"a", K::A},            {u"b", K::B},              {u"c", K::C},
        {u"x", K::X},            {u"y", K::Y},              {u"z", K::Z},
        {u"s", K::Start},
    };
    // No notation has more than two characters, so longer words, among them the line's own keyword
    // "command", add no keys. Case matters in the comparison below: "B" is Back while "b" is a
    // button.
    if (notation.size() > 2)
        return 0;
    for (const Entry &entry : table) {
        if (notation == QStringView(entry.text))
            return entry.keys;
    }
    return 0;
}

namespace {

// A charge time is a tick count the step field can hold; a larger or
// negative one in the text is brought into that range.
quint16 chargeTimeOf(const QString &text)
{
    bool ok = false;
    qlonglong value = text.toLongLong(&ok, 10);
    // The conversion also fails for digits beyond 64 bits, and then the sign decides which end of
    // the range applies. A value such as 70000 does convert and is cut to 65535 by qBound.
    if (!ok)
        value = text.startsWith(QLatin1Char('-')) ? 0 : std::numeric_limits<quint16>::max();
    return quint16(qBound<qlonglong>(0, value, std::numeric_limits<quint16>::max()));
}

} // namespace

void QCommandParam::readTokens(QList<QElementToken> &tokens)
{
    steps.clear();
    QCommandStep step;
    const qsizetype count = tokens.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QElementToken &token = tokens.at(i);
        switch (token.code) {
        case QTokenizer::Identifier:
            // Keys of one step are combined by OR: "a+b" gives 16 | 32 = 48, the plus sign being
            // passed over by the default case.
            step.keys |= keyOf(token.text);
            break;
        case QTokenizer::Slash:
            step.modifiers |= QCommandStep::Hold;
            break;
        case QTokenizer::Greater:
            step.modifiers |= QCommandStep::NoOtherKey;
            break;
        case QTokenizer::Dollar:
            step.modifiers |= QCommandStep::AnyDirection;
            break;
        case QTokenizer::Tilde:
            step.modifiers |= QCommandStep::Release;
            // Only an integer directly after the tilde is a charge time; it is consumed here, and
            // integers elsewhere are ignored.
            if (i + 1 < count && tokens.at(i + 1).code == QTokenizer::Integer) {
                ++i;
                step.chargeTime = chargeTimeOf(tokens.at(i).text);
            }
            break;
        case QTokenizer::Comma:
            steps.append(step);
            step = QCommandStep();
            break;
        default:
            break;
        }
    }
    // No comma follows the last step, so it is added here. The list therefore holds one step more
    // than the line has commas, and even an empty token list gives one empty step.
    steps.append(step);
}

QString QCommandParam::toString() const
{
    static const char directions[] = {'U', 'D', 'B', 'F'};
    static const char buttons[] = {'a', 'b', 'c', 'x', 'y', 'z', 's'};

    QString text;
    text.reserve(128);
    for (const QCommandStep &step : steps) {
        if (!text.isEmpty())
            text += QLatin1String(", ");
        if (step.modifiers & QCommandStep::Hold)
            text += QLatin1Char('/');
        if (step.modifiers & QCommandStep::Release) {
            text += QLatin1Char('~');
            if (step.chargeTime != 0)
                text += QString::number(step.chargeTime);
        }
        if (step.modifiers & QCommandStep::AnyDirection)
            text += QLatin1Char('$');
        if (step.modifiers & QCommandStep::NoOtherKey)
            text += QLatin1Char('>');
        // Bits 0 to 3 are the directions and bits 4 to 10 the buttons, in the order of the two
        // arrays; changing the values of Key means changing these as well. Down | Forward is 10
        // and gives "DF".
        for (int bit = 0; bit < 4; ++bit) {
            if (step.keys & (1u << bit))
                text += QLatin1Char(directions[bit]);
        }
        bool firstButton = true;
        for (int bit = 0; bit < 7; ++bit) {
            if (!(step.keys & (16u << bit)))
                continue;
            if (!firstButton)
                text += QLatin1Char('+');
            text += QLatin1Char(buttons[bit]);
            firstButton = false;
        }
    }
    return text;
}

QVariant QCommandParam::value() const
{
    return toString();
}

int QCommandParam::length() const
{
    int total = 0;
    // "D, DF, >a" weighs 1 + 1 + 3 = 5; an empty step also counts 1.
    for (const QCommandStep &step : steps)
        total += (step.modifiers & QCommandStep::NoOtherKey) ? 3 : 1;
    return total;
}

ObjectPool<QCommandParam> &QCommandParam::pool()
{
    static ObjectPool<QCommandParam> p;
    return p;
}
