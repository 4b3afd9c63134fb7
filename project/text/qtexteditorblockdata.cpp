#include "text/qtexteditorblockdata.h"

#include "text/qlinerecordpool.h"

#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTextDocument>

#include <algorithm>
#include <new>
#include <vector>

QTextEditorBlockData::QTextEditorBlockData()
    : foldingIndent(0), sectionHeader(false), sectionEnd(false), folded(false), sectionLast(false),
      ownColours(false), coloursInLayout(false), hasElement(false)
{
}

// One of these per line of a long text, in a slot of exactly its size.
static_assert(sizeof(QLineParts<QDiagnosticIndex, QSyntaxDiagnostic, Parenthesis>) == sizeof(void *), "a line's parts take one word");
static_assert(sizeof(void *) != 8 || sizeof(QTextEditorBlockData) == 32, "a line's record takes 32 bytes");
static_assert(alignof(QTextEditorBlockData) <= alignof(void *), "the pool aligns its slots to a pointer");

namespace {

// The elements of the lines that start one, by their records. An entry
// costs about 22 bytes where a word in every record costs 8 a line: a state
// text starts an element on about a tenth of its lines (its section
// headers), so its records and this table take less than records with the
// word would. (An animation or commands text starts one on most lines and
// pays more, but such texts are short.) A record leaves the table as it is
// deleted. Records are made and deleted on any thread.
struct LineElements
{
    QMutex mutex;
    QHash<const QTextEditorBlockData *, QTextElement *> elements;
};

LineElements &lineElements()
{
    // Never destroyed, like the pool: a document may let its lines go while
    // the program's statics are being destroyed.
    static LineElements *const table = new LineElements;
    return *table;
}

QLineRecordPool &linePool()
{
    // Never destroyed: a document may let its lines go while the program's
    // statics are being destroyed.
    static QLineRecordPool *const pool = new QLineRecordPool(sizeof(QTextEditorBlockData));
    return *pool;
}

} // namespace

void *QTextEditorBlockData::operator new(size_t size)
{
    // A class made from this one has a size of its own.
    if (size != sizeof(QTextEditorBlockData))
        return ::operator new(size);
    if (void *slot = linePool().allocate())
        return slot;
    throw std::bad_alloc();
}

void QTextEditorBlockData::operator delete(void *data, size_t size)
{
    if (size != sizeof(QTextEditorBlockData))
        ::operator delete(data);
    else
        linePool().deallocate(data);
}

QTextEditorBlockData::~QTextEditorBlockData()
{
    if (index())
        index()->remove(this);
    // The table must not keep the address of a record the pool hands out again.
    if (hasElement)
        setElement(nullptr);
}

QTextElement *QTextEditorBlockData::elementBeside() const
{
    LineElements &table = lineElements();
    QMutexLocker locker(&table.mutex);
    return table.elements.value(this);
}

void QTextEditorBlockData::setElement(QTextElement *element)
{
    if (!element && !hasElement)
        return;
    LineElements &table = lineElements();
    QMutexLocker locker(&table.mutex);
    if (element)
        table.elements.insert(this, element);
    else
        table.elements.remove(this);
    hasElement = element != nullptr;
}

void QTextEditorBlockData::highlightingFor(const QExplicitlySharedDataPointer<QDiagnosticIndex> &newIndex,
                                           const QTextBlock &block)
{
    if (!newIndex)
        return;
    if (newIndex->pending != this)
        newIndex->settle();
    if (index() != newIndex) {
        if (index()) {
            index()->remove(this);
            // The colours name their formats by the numbers of the index.
            std::vector<QLineColour> ranges = colours.toVector();
            for (QLineColour &colour : ranges)
                colour.format = newIndex->formatNumber(index()->format(colour.format));
            colours.assign(ranges);
        }
        setIndex(newIndex.data());
    }
    newIndex->touch(this, block);
    newIndex->pending = this;
}

QList<QTextLayout::FormatRange> QTextEditorBlockData::colourRanges() const
{
    QList<QTextLayout::FormatRange> ranges;
    if (!index() || colours.isEmpty())
        return ranges;
    ranges.reserve(colours.size());
    colours.forEach([&](const QLineColour &colour) {
        ranges.append({colour.start, colour.length, index()->format(colour.format)});
    });
    return ranges;
}

int QDiagnosticIndex::formatNumber(const QTextCharFormat &format)
{
    // A handful of formats, most the very objects given before: comparing
    // them is mostly comparing their shared data.
    for (size_t i = 0; i < m_formats.size(); ++i) {
        if (m_formats[i] == format)
            return int(i);
    }
    m_formats.push_back(format);
    return int(m_formats.size() - 1);
}

QTextCharFormat QDiagnosticIndex::format(int number) const
{
    return number >= 0 && size_t(number) < m_formats.size() ? m_formats[size_t(number)] : QTextCharFormat();
}

void QDiagnosticIndex::touch(QTextEditorBlockData *data, const QTextBlock &block)
{
    if (touchedAll)
        return;
    // A pass over a long text would otherwise keep an entry for each of
    // its lines until the messages are collected.
    if (touched.size() >= TouchedLimit && !touched.contains(data)) {
        touchAll();
        return;
    }
    touched.insert(data, block);
}

void QDiagnosticIndex::touchAll()
{
    touched.clear();
    touchedAll = true;
}

void QDiagnosticIndex::settle()
{
    if (!pending)
        return;
    int count = 0;
    for (const QSyntaxDiagnostic &diagnostic : pending->diagnostics())
        count += diagnostic.kind == QSyntaxDiagnostic::Error;
    // Most lines have no errors, before as after: no look-up for them.
    if (count > 0 || !m_counted.isEmpty()) {
        const auto it = m_counted.find(pending);
        const int before = it == m_counted.end() ? 0 : it.value();
        errors += count - before;
        if (it != m_counted.end()) {
            if (count > 0)
                it.value() = count;
            else
                m_counted.erase(it);
        } else if (count > 0) {
            m_counted.insert(pending, count);
        }
    }
    pending = nullptr;
}

void QDiagnosticIndex::remove(QTextEditorBlockData *data)
{
    touched.remove(data);
    flagged.remove(data);
    if (pending == data)
        pending = nullptr;
    errors -= m_counted.take(data);
}

void QDiagnosticIndex::clear()
{
    touched.clear();
    touchedAll = false;
    flagged.clear();
    m_counted.clear();
    pending = nullptr;
    errors = 0;
}

namespace {

// How text in font takes other room than in base, the font it is laid out
// in otherwise. In a font of fixed pitch the bold and italic faces keep the
// width of every character, but may reach higher or lower.
enum class Room { Same, Height, Width };

Room roomOf(const QFont &font, const QFont &base, bool fixedPitch)
{
    if (font.families() != base.families() || font.pointSizeF() != base.pointSizeF()
        || font.pixelSize() != base.pixelSize() || font.stretch() != base.stretch()
        || font.letterSpacing() != base.letterSpacing() || font.letterSpacingType() != base.letterSpacingType()
        || font.wordSpacing() != base.wordSpacing() || font.capitalization() != base.capitalization()
        || font.fixedPitch() != base.fixedPitch())
        return Room::Width;
    if (font.weight() == base.weight() && font.style() == base.style())
        return Room::Same;
    return fixedPitch ? Room::Height : Room::Width;
}

} // namespace

bool hasRightToLeft(QStringView text)
{
    // No character below U+0590 is right-to-left: runs of 32 such characters
    // are passed over by their largest code, which the compiler reads many
    // at a time (a long line is mostly such runs).
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    constexpr qsizetype Run = 32;
    for (qsizetype i = 0; i < size;) {
        if (i + Run <= size) {
            char16_t largest = 0;
            for (qsizetype k = 0; k < Run; ++k)
                largest = std::max(largest, data[i + k]);
            if (largest < 0x0590) {
                i += Run;
                continue;
            }
        }
        const qsizetype end = std::min(size, i + Run);
        for (; i < end; ++i) {
            if (data[i] < 0x0590)
                continue;
            const QChar::Direction direction = QChar(data[i]).direction();
            if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirRLE
                || direction == QChar::DirRLO || direction == QChar::DirRLI)
                return true;
        }
    }
    return false;
}

QList<QTextLayout::FormatRange> layoutColours(const QTextBlock &block,
                                              const QList<QTextLayout::FormatRange> &colours, const QString *text)
{
    if (!block.isValid())
        return {};
    const QTextDocument *document = block.document();
    if (block.length() <= LongLineLength || !document
        || document->defaultTextOption().wrapMode() != QTextOption::NoWrap
        || hasRightToLeft(text ? QStringView(*text) : QStringView(block.text())))
        return colours;
    // A line's ranges share a few formats: each is read once.
    const QFont base = document->defaultFont();
    const bool fixedPitch = QFontInfo(base).fixedPitch();
    struct Seen
    {
        QTextCharFormat format;
        QTextCharFormat font;
        Room room;
        int face;
    };
    // The faces (weight and style) a range of the line's layout stands for.
    std::vector<int> faces;
    std::vector<Seen> seen;
    QList<QTextLayout::FormatRange> ranges;
    for (const QTextLayout::FormatRange &range : colours) {
        auto it = std::find_if(seen.begin(), seen.end(),
                               [&](const Seen &s) { return s.format == range.format; });
        if (it == seen.end()) {
            QTextCharFormat font;
            font.setFont(range.format.font(), QTextCharFormat::FontPropertiesSpecifiedOnly);
            const QFont resolved = range.format.font().resolve(base);
            const int face = resolved.weight() * 16 + int(resolved.style());
            it = seen.insert(seen.end(), {range.format, font, roomOf(resolved, base, fixedPitch), face});
        }
        // A face of the same widths counts once, for the line's height.
        if (it->room == Room::Same)
            continue;
        if (it->room == Room::Height) {
            if (std::find(faces.begin(), faces.end(), it->face) != faces.end())
                continue;
            faces.push_back(it->face);
        }
        if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == range.start
            && ranges.last().format == it->font)
            ranges.last().length += range.length;
        else
            ranges.append({range.start, range.length, it->font});
    }
    return ranges;
}
