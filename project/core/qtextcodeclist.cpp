#include "core/qtextcodeclist.h"

#include <QObject>
#include <QRegularExpression>
#include <QTextCodec>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <iterator>

namespace {

// The toolkit's name for the locale codec on platforms that list it.
const char systemName[] = "System";

// uchardet's UTF-8 prober becomes certain (confidence above 0.95) from the
// fifth multi-byte character on; below that its answer is a guess.
const int certainUtf8Characters = 5;

struct ByteOrderMark
{
    QByteArray bytes;
    const char *charset;
};

// The longest marks first: the UTF-32LE mark begins with the UTF-16LE one.
const ByteOrderMark *byteOrderMark(const QByteArray &data)
{
    static const ByteOrderMark marks[] = {
        {QByteArray("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
        {QByteArray("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
        {QByteArray("\xEF\xBB\xBF", 3), "UTF-8"},
        {QByteArray("\xFE\xFF", 2), "UTF-16BE"},
        {QByteArray("\xFF\xFE", 2), "UTF-16LE"},
    };
    for (const ByteOrderMark &mark : marks) {
        if (data.startsWith(mark.bytes))
            return &mark;
    }
    return nullptr;
}

bool isSevenBit(const QByteArray &data)
{
    return std::all_of(data.cbegin(), data.cend(), [](char c) { return uchar(c) < 0x80; });
}

bool isCertainUtf8(const QByteArray &data)
{
    QTextCodec *utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state;
    utf8->toUnicode(data.constData(), int(data.size()), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    // In valid UTF-8 every multi-byte character starts with a byte from 0xC0 up.
    const auto leads = std::count_if(data.cbegin(), data.cend(), [](char c) { return uchar(c) >= 0xC0; });
    return leads >= certainUtf8Characters;
}

struct DetectorAnswer
{
    // The charset the detector settled on while reading, or empty.
    QByteArray definite;
    // The detector's end-of-data answer, certain or not; empty when it had none.
    QByteArray guess;
};

// The library reports only one final answer, which may be its end-of-data best
// guess; an answer counts as definite only where the detector itself would
// have been certain: a byte-order mark, UTF-8 past the UTF-8 prober's
// certainty, or an escape-sequence charset in 7-bit data (those are never
// guessed). "ASCII" is no answer at all: it would pin later non-ASCII edits to
// ASCII.
DetectorAnswer askDetector(const QByteArray &data)
{
    DetectorAnswer result;
    if (data.isEmpty())
        return result;
    // The detector names UTF-16 and UTF-32 without their byte order, and the
    // toolkit's codecs of those names encode in host order; the mark says
    // which one the file uses.
    if (const ByteOrderMark *mark = byteOrderMark(data)) {
        result.definite = result.guess = mark->charset;
        return result;
    }
    uchardet_t detector = uchardet_new();
    if (!detector)
        return result;
    QByteArray answer;
    if (uchardet_handle_data(detector, data.constData(), size_t(data.size())) == 0) {
        uchardet_data_end(detector);
        answer = uchardet_get_charset(detector);
    }
    uchardet_delete(detector);

    if (answer.isEmpty() || answer.compare("ASCII", Qt::CaseInsensitive) == 0
        || answer.compare("US-ASCII", Qt::CaseInsensitive) == 0)
        return result;
    result.guess = answer;
    if (answer.compare("UTF-8", Qt::CaseInsensitive) == 0) {
        if (isCertainUtf8(data))
            result.definite = answer;
    } else if (isSevenBit(data)) {
        result.definite = answer;
    }
    return result;
}

// The double-byte code pages of East Asian text. Their bytes must form valid
// lead and trail pairs, so a guess of one of them that also decodes the data
// without loss rests on the data's structure. Its guesses among the 8-bit
// pages rest on letter statistics alone and go wrong on short texts and on
// rows of line-drawing characters; those are left to the fallback.
bool isMultiByteCharset(const QByteArray &charset)
{
    static const char *const names[] = {"SHIFT_JIS", "EUC-JP", "EUC-KR", "UHC", "GB18030", "BIG5", "EUC-TW"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char *name) { return charset.compare(name, Qt::CaseInsensitive) == 0; });
}

// Whether the codec turns the bytes into text that encodes back to the same
// bytes. Several codecs substitute or drop bytes they cannot map without
// counting them as invalid, so the round trip is the real test.
bool decodesLosslessly(QTextCodec *codec, const QByteArray &data, QString *text)
{
    QTextCodec::ConverterState state;
    *text = codec->toUnicode(data.constData(), int(data.size()), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    const QByteArray back = codec->fromUnicode(*text);
    if (back == data)
        return true;
    const ByteOrderMark *mark = byteOrderMark(data);
    return mark && back == data.mid(mark->bytes.size());
}

struct Choice
{
    QTextCodec *codec = nullptr;
    int number = 0;
    QString text;
};

} // namespace

QList<QByteArray> &QTextCodecList::entries()
{
    static QList<QByteArray> list;
    return list;
}

void QTextCodecList::init()
{
    QList<QByteArray> &list = entries();
    list.clear();
    const QList<QByteArray> available = QTextCodec::availableCodecs();
    for (const QByteArray &codecName : available) {
        if (codecName != systemName)
            list.append(codecName);
    }
}

int QTextCodecList::count()
{
    return int(entries().size()) + 1;
}

QString QTextCodecList::name(int number)
{
    if (number == 0)
        return QObject::tr("System");
    if (number < 0 || number >= count())
        return QString();
    return QString::fromLatin1(entries().at(number - 1));
}

int QTextCodecList::indexOf(const char *name)
{
    if (!name)
        return 0;
    const QList<QByteArray> &list = entries();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i) == name)
            return i + 1;
    }
    return 0;
}

QByteArray QTextCodecList::encode(const QString &text, int number)
{
    QTextCodec *codec = nullptr;
    if (number > 0 && number < count())
        codec = QTextCodec::codecForName(entries().at(number - 1));
    if (!codec)
        codec = QTextCodec::codecForLocale();
    if (codec->mibEnum() == 106) {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        return codec->fromUnicode(text.constData(), int(text.size()), &state);
    }
    return codec->fromUnicode(text);
}

static Choice chooseCodec(const QByteArray &data, uint number)
{
    if (number >= uint(QTextCodecList::count()))
        number = 0;

    auto numberOf = [](QTextCodec *codec) {
        const QByteArray codecName = codec->name();
        return codecName == systemName ? 0 : QTextCodecList::indexOf(codecName.constData());
    };

    Choice choice;
    const DetectorAnswer answer = askDetector(data);
    if (!answer.definite.isEmpty())
        choice.codec = QTextCodec::codecForName(answer.definite);
    if (!choice.codec && number != 0)
        choice.codec = QTextCodec::codecForName(QTextCodecList::name(int(number)).toLatin1());
    if (choice.codec) {
        choice.number = numberOf(choice.codec);
    } else {
        // Chosen as the locale codec, so it is "System" whatever its name.
        choice.codec = QTextCodec::codecForLocale();
        choice.number = 0;
    }

    if (decodesLosslessly(choice.codec, data, &choice.text))
        return choice;

    // A Japanese, Chinese or Korean file that the requested page cannot hold
    // (Shift-JIS under a UTF-8 locale) reads in the double-byte page the
    // detector names, when every character is a valid one there.
    if (isMultiByteCharset(answer.guess)) {
        if (QTextCodec *guessed = QTextCodec::codecForName(answer.guess)) {
            Choice multiByte;
            multiByte.codec = guessed;
            multiByte.number = numberOf(guessed);
            if (multiByte.number != 0 && decodesLosslessly(guessed, data, &multiByte.text)
                && multiByte.text.size() < data.size())
                return multiByte;
        }
    }

    // On a UTF-8 locale an unrecognised legacy 8-bit file would otherwise come
    // back full of replacement characters and be corrupted on save.
    // Windows-1252 maps every byte; Latin-1 is the last resort where the
    // toolkit's Windows-1252 leaves bytes unmapped.
    QTextCodec *fallback = QTextCodec::codecForName("windows-1252");
    if (!fallback || !decodesLosslessly(fallback, data, &choice.text)) {
        fallback = QTextCodec::codecForMib(4); // Latin-1
        choice.text = fallback->toUnicode(data);
    }
    choice.codec = fallback;
    choice.number = numberOf(fallback);
    return choice;
}

QTextCodec *QTextCodecList::detect(const QByteArray &data, uint number)
{
    return chooseCodec(data, number).codec;
}

QString QTextCodecList::decode(const QByteArray &data, uint number, int *used)
{
    Choice choice = chooseCodec(data, number);
    if (used)
        *used = choice.number;
    return choice.text;
}

namespace {

struct FileNameKey
{
    QString stem;
    int number = 0;
};

FileNameKey fileNameKey(const QString &name)
{
    static const QRegularExpression trailingNumber(QStringLiteral("(\\d+)(?:\\.[a-zA-Z]+)?$"));
    const QRegularExpressionMatch match = trailingNumber.match(name);
    if (!match.hasMatch())
        return {name, 0};
    bool ok = false;
    int number = match.capturedView(1).toInt(&ok);
    return {name.left(match.capturedStart()), ok ? number : 0};
}

bool keyLess(const FileNameKey &a, const FileNameKey &b)
{
    const int order = QStringView(a.stem).compare(QStringView(b.stem), Qt::CaseSensitive);
    return order < 0 || (order == 0 && a.number < b.number);
}

} // namespace

bool naturalFileNameLess(const QString &a, const QString &b)
{
    return keyLess(fileNameKey(a), fileNameKey(b));
}

void sortFileNames(QStringList &names)
{
    QList<QPair<FileNameKey, QString>> keyed;
    keyed.reserve(names.size());
    for (const QString &name : std::as_const(names))
        keyed.append({fileNameKey(name), name});
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &a, const auto &b) { return keyLess(a.first, b.first); });
    for (int i = 0; i < keyed.size(); ++i)
        names[i] = keyed.at(i).second;
}
