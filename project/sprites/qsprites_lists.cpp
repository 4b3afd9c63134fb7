// Sprite lists of QSprites: export to the engine's sprite-maker list or to the
// program's own list, and import of the program's own list.
#include "sprites/qsprites.h"

#include "core/fileutils.h"
#include "core/qsavedfile.h"

#include "imaging/qrgbpalette.h"
#include "imaging/qspriteimagerecord.h"
#include "text/qtokenizer.h"
#include "core/quserprompt.h"
#include "imaging/spritecodecs.h"
#include "sprites/qspritenumbers.h"
#include "sprites/spriteinsert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>

#include <limits>

namespace {

// Most lines a report box lists; the rest are counted.
constexpr int MaxReportedProblems = 30;

// A list names at most this many sprites and as many palettes: more than any
// archive holds, and a bound on what a hostile list can make us allocate.
constexpr int MaxListEntries = 65536;
// The longest list file read.
constexpr qint64 MaxListBytes = 64 * 1024 * 1024;

// Builds the body of a report box: the lead sentence, then one problem a line. With 35 problems
// the first 30 are listed and a last line says "... and 5 more."; with 30 or fewer that line does
// not appear.
QString reportText(const QString &lead, const QStringList &problems)
{
    QStringList lines = problems.mid(0, MaxReportedProblems);
    if (problems.size() > MaxReportedProblems)
        lines << QSprites::tr("... and %1 more.").arg(problems.size() - MaxReportedProblems);
    return lead + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

// Group and index in file names and lists: signed 32-bit decimal numbers.
QString number(uint value)
{
    // The cast makes values of 2^31 and above negative: 4294967295 is written as -1. ListImport
    // accepts both spellings and turns either back into the same 32-bit number for a sprite.
    return QString::number(int(value));
}

// File names that the export has handed out, compared without regard to case
// so that the files stay apart on every file system.
class NameBook
{
public:
    // Marks a name as used without checking whether it already is; meant for names that the export
    // does not choose itself.
    void reserve(const QString &name) { m_used.insert(name.toLower()); }
    // Gives the first free name and books it. The first "0-0" with ".png" gives 0-0.png, the next
    // 0-0_2.png, then 0-0_3.png. Only the lower-case form is stored for the comparison; the caller
    // gets the name as it was spelled.
    QString take(const QString &base, const QString &suffix)
    {
        QString name = base + suffix;
        // Counting starts at 2 because the plain name stands for the first file. The loop ends, as
        // the set is finite and every n gives another name.
        for (int n = 2; m_used.contains(name.toLower()); ++n)
            name = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        m_used.insert(name.toLower());
        return name;
    }

private:
    QSet<QString> m_used;
};

// Writes one export. The image and colour files go to disk as their entries are reached, while the
// list itself grows in m_text and is written last, so that it can be withheld when one of those
// files failed. An object serves a single run: the text, the booked names and the failures are not
// reset.
class ListExport
{
public:
    ListExport(QSprites *owner, const QString &listPath) : m_owner(owner), m_list(listPath)
    {
        const QFileInfo info(listPath);
        m_folder = info.absolutePath() + QLatin1Char('/');
        // Only the last suffix is cut off: "a.b.def" gives "a.b", which the head of the engine's
        // list then uses as "a.b.sff".
        m_baseName = info.completeBaseName();
        // Compared exactly: "DEF" gives the program's own list.
        m_engineList = info.suffix() == QLatin1String("def");
        m_eol = m_engineList ? QStringLiteral("\r\n") : QStringLiteral("\n");
        // No file written beside the list may take the list's own name.
        m_names.reserve(info.fileName());
    }

    // Writes the files and the list for the given entries. Palettes without colours and sprites
    // without image record produce no output; countEvery says whether they still count as progress
    // steps. False means that the whole export was not written, be it through an error or a
    // cancel.
    bool run(const QList<QSpritePalette *> &palettes, const QList<QSprite *> &sprites, bool countEvery)
    {
        // The list is opened before any other file is written, so that a list that cannot be
        // written stops the export before it leaves images in the folder.
        if (!m_list.open(QIODevice::WriteOnly)) {
            QUserPrompt::instance()->critical(
                QSprites::tr("Sprite saving error"),
                QSprites::tr("Could not write the sprite list %1: %2").arg(QDir::toNativeSeparators(m_list.fileName()),
                                                                 m_list.errorString()));
            return false;
        }

        // The total counts every entry handed in, including those that write nothing. exportAll
        // therefore needs countEvery for its steps to reach it, while exportGroup has already
        // filtered its lists.
        const uint total = uint(palettes.size() + sprites.size());
        bool goOn = true;
        emit m_owner->progress(0, total, goOn);
        uint done = 0;
        bool cancelled = false;
        // Counts one more entry; false when the user asked to stop.
        const auto advance = [this, &done] {
            bool more = true;
            // The total travels with the opening signal only; each later step carries 0 in its
            // place. The receiver answers through more, which stays true when nobody touches it.
            emit m_owner->progress(++done, 0, more);
            return more;
        };

        writeHead();
        if (m_engineList && !palettes.isEmpty())
            line(QStringLiteral("[Pal]"));
        // Palettes come before sprites because the importer resolves a sprite's palette line at
        // once, against the palettes that exist by then. A palette section placed after its
        // sprites would not be found.
        for (QSpritePalette *palette : palettes) {
            const bool written = palette->hasColors();
            if (written)
                writePalette(palette);
            // The step is counted after the entry was written, so a cancel never cuts an entry in
            // half: its file and its lines in the text are both there.
            if ((written || countEvery) && !advance()) {
                cancelled = true;
                break;
            }
        }

        if (!cancelled) {
            if (m_engineList && !sprites.isEmpty()) {
                // The blank line and the [Sprite] header open the section once. writeSprite opens
                // it again each time it has put an [Option] block in between.
                line(QString());
                line(QStringLiteral("[Sprite]"));
            }
            for (QSprite *sprite : sprites) {
                const bool written = sprite->imageRecord() != nullptr;
                if (written)
                    writeSprite(sprite);
                if ((written || countEvery) && !advance()) {
                    cancelled = true;
                    break;
                }
            }
        }

        // Only the list is given up here. Images and colour files that were written before or
        // after the failed one remain in the folder.
        if (!m_failed.isEmpty()) {
            // A list naming files that are not there would replace a good one
            // with one the sprite maker cannot build from: the old list stays.
            m_list.cancelWriting();
            QUserPrompt::instance()->critical(
                QSprites::tr("Sprite saving error"),
                reportText(QSprites::tr("These files could not be written, so the list %1 was not written:")
                               .arg(QDir::toNativeSeparators(m_list.fileName())),
                           m_failed));
            return false;
        }
        // The list so far is kept also when the export was cancelled.
        QStringEncoder encoder(m_engineList ? QStringConverter::Latin1 : QStringConverter::Utf8);
        const QByteArray bytes = encoder.encode(m_text);
        QString why;
        bool written = writeWhole(m_list, bytes);
        if (!written) {
            // The reason is fetched before cancelWriting(), so that the box shows why the write
            // failed and not a state left by the cancel.
            why = m_list.errorString();
            m_list.cancelWriting();
        } else {
            written = commitSaveFile(m_list, &why);
        }
        if (!written) {
            QUserPrompt::instance()->critical(
                QSprites::tr("Sprite saving error"),
                QSprites::tr("Could not write the sprite list %1: %2")
                    .arg(QDir::toNativeSeparators(m_list.fileName()), why));
            return false;
        }
        // A cancelled export ends here with its partial list in place, yet reports false. This
        // holds even when the cancel came at the last entry and the list is in fact complete.
        return !cancelled;
    }

private:
    // Appends a line with the line end of the list's kind. The section texts of the program's own
    // list are added to m_text directly, as their "\n" is already that list's line end.
    void line(const QString &text)
    {
        m_text += text;
        m_text += m_eol;
    }

    // The head must come first in both kinds. In the program's own list noDuplicatePal governs the
    // palette sections read after it, and the value 0 makes an import add each palette as a new
    // one.
    void writeHead()
    {
        if (m_engineList) {
            line(QStringLiteral("[Output]"));
            line(QStringLiteral(";filename = %1.sff").arg(m_baseName));
            line(QString());
            line(QStringLiteral("[Option]"));
            line(QStringLiteral("sprite.compress.5 = lz5"));
            line(QStringLiteral("sprite.compress.8 = png8"));
            line(QStringLiteral("sprite.compress.24 = png24"));
            line(QStringLiteral("sprite.compress.32 = png32"));
            line(QStringLiteral("sprite.decompressonload = 0"));
            line(QStringLiteral("pal.reversepng = 0"));
            line(QString());
        } else {
            line(QStringLiteral(";0 always import the palette, 1 import only if all colors doesn't match to any "
                                "existing palette"));
            line(QStringLiteral("noDuplicatePal = 0"));
        }
    }

    // Writes the palette's entry, and its .act file if no earlier palette has the same colour
    // record. The file is named after the first palette that uses the record, so palette 1,2
    // sharing the colours of 1,1 is listed as 1,2 with the file 1-1.act.
    void writePalette(QSpritePalette *palette)
    {
        const void *record = palette->colorRecord();
        QString name = m_paletteFiles.value(record);
        if (name.isEmpty()) {
            name = m_names.take(number(palette->itemGroup()) + QLatin1Char('-') + number(palette->itemIndex()),
                                QStringLiteral(".act"));
            // The name is entered before the write is tried. A file that fails is thus reported
            // once, and further palettes with that record do not try it again.
            m_paletteFiles.insert(record, name);
            if (!palette->toFile(m_folder + name))
                m_failed << QDir::toNativeSeparators(m_folder + name);
        }
        if (m_engineList) {
            // The last number is the highest colour index, one less than the count: palette 1,1
            // with 256 colours gives "1,1, 1-1.act, 0,255", one with 32 colours ends in "0,31".
            line(QStringLiteral("%1,%2, %3, 0,%4")
                     .arg(number(palette->itemGroup()), number(palette->itemIndex()), name)
                     .arg(int(palette->colorCount()) - 1));
        } else {
            m_text += QStringLiteral("\n[PaletteDef]\ngroup = %1\nnumber = %2\nfile = %3\n")
                          .arg(number(palette->itemGroup()), number(palette->itemIndex()), name);
        }
    }

    // Writes the sprite's entry, and its .png file if no earlier sprite has the same image record.
    // Group, index, axis, flags and palette are the sprite's own even when the file is shared. The
    // caller must have checked that there is an image record.
    void writeSprite(QSprite *sprite)
    {
        const void *record = sprite->imageRecord();
        QString name = m_imageFiles.value(record);
        if (name.isEmpty()) {
            name = m_names.take(number(sprite->itemGroup()) + QLatin1Char('-') + number(sprite->itemIndex()),
                                QStringLiteral(".png"));
            m_imageFiles.insert(record, name);
            // Sharing is decided by the record's address alone, so for sprites with a common
            // record the file holds the image as the first of them gives it.
            if (!saveImageFile(m_folder + name, sprite->image(Remapped)))
                m_failed << QDir::toNativeSeparators(m_folder + name);
        }
        const QSpritePalette *palette = sprite->palette();
        const bool indexed = sprite->imageProperties().format == QImage::Format_Indexed8;
        // A palette is named only for an 8-bit indexed image. A true-colour sprite may hold a
        // palette pointer too, but its pixels do not refer to it.
        const bool usesPalette = indexed && palette;
        if (m_engineList) {
            const bool decompress = sprite->flag(DecompressOnLoad);
            const bool fewColours = usesPalette && palette->colorCount() < 256;
            // Options stand in a section of their own, so a sprite that needs any closes [Sprite],
            // writes [Option] and opens [Sprite] again for its line. Sprites with neither property
            // go straight on in the open section.
            if (decompress || fewColours) {
                line(QString());
                line(QStringLiteral("[Option]"));
                if (decompress)
                    line(QStringLiteral("sprite.decompressonload = 1"));
                if (fewColours)
                    line(QStringLiteral("sprite.removecolors = 32,255"));
                line(QString());
                line(QStringLiteral("[Sprite]"));
            }
            // A sprite 0,0 with axis 40,90 and palette 1,1 gives "0,0, 0-0.png, 40,90 ? usepal =
            // 1,1"; without a palette in use the text ends after the axis.
            QString text = QStringLiteral("%1,%2, %3, %4,%5")
                               .arg(number(sprite->itemGroup()), number(sprite->itemIndex()), name)
                               .arg(sprite->offsetX())
                               .arg(sprite->offsetY());
            if (usesPalette)
                text += QStringLiteral(" ? usepal = %1,%2").arg(number(palette->itemGroup()),
                                                                  number(palette->itemIndex()));
            line(text);
        } else {
            m_text += QStringLiteral("\n[SpriteDef]\ngroup = %1\nimage = %2\nxaxis = %3\nyaxis = %4\nflags = %5\n")
                          .arg(number(sprite->itemGroup()), number(sprite->itemIndex()))
                          .arg(sprite->offsetX())
                          .arg(sprite->offsetY())
                          .arg(uint(sprite->flags()));
            if (usesPalette)
                m_text += QStringLiteral("palette = %1,%2\n").arg(number(palette->itemGroup()),
                                                                  number(palette->itemIndex()));
            m_text += QStringLiteral("file = %1\n").arg(name);
        }
    }

    QSprites *m_owner;
    QSavedFile m_list;
    QString m_folder;
    QString m_baseName;
    bool m_engineList = false;
    QString m_eol;
    QString m_text;
    // Shared by palettes and sprites; the suffix is part of the compared name, so 0-0.act and
    // 0-0.png do not disturb each other.
    NameBook m_names;
    // File names by the address of the colour record, and below by that of the image record. An
    // address identifies its record only while the records live, which is the length of one run.
    QHash<const void *, QString> m_paletteFiles;
    QHash<const void *, QString> m_imageFiles;
    QStringList m_failed;
};

// Reads the program's own sprite list and adds what it names to an archive.
class ListImport
{
public:
    // The folder must end in '/', since file names are simply appended to it. The position must
    // not exceed the sprite count; it moves on with each sprite that is kept.
    ListImport(QSprites *owner, const QString &text, const QString &folder, uint position)
        : m_owner(owner)
        , m_tokens(text)
        , m_folder(folder)
        , m_position(position)
        , m_taken(owner)
    {
    }

    ~ListImport()
    {
        // The import kept a reference on every image it loaded, so that a
        // later section naming the same file finds the record still alive.
        for (QSpriteImageRecord *record : std::as_const(m_loaded)) {
            // Files that gave no record stand in the table as null, so not every entry holds a
            // reference.
            if (record)
                record->release();
        }
    }

    // Walks the list line by line. Throughout, token is the last token read and not yet used: the
    // section readers get the first token after their header and return the first one they cannot
    // use, which is then looked at here.
    void run()
    {
        int token = m_tokens.next();
        for (;;) {
            while (token == QTokenizer::LineEnd)
                token = m_tokens.next();
            if (token == QTokenizer::End || m_stopped)
                break;
            m_line = m_tokens.line();
            if (token == QTokenizer::LeftBracket) {
                token = m_tokens.next();
                const bool named = token == QTokenizer::Identifier;
                const QString name = named ? m_tokens.text() : QString();
                // The rest of the header line is skipped unread, the closing bracket included. A
                // bracket without an identifier after it gives an empty name and is reported as
                // "[]".
                token = finishLine(token);
                // Section names are compared exactly; any other starts nothing.
                if (name == QLatin1String("SpriteDef"))
                    token = readSprite(token);
                else if (name == QLatin1String("PaletteDef"))
                    token = readPalette(token);
                else
                    problem(QSprites::tr("Unknown section \"[%1]\".").arg(name));
                continue;
            }
            // Seen only outside a known section, for inside one the section reader takes every key
            // line. Other key lines met here, such as those below an unknown section, are passed
            // over without a report.
            if (token == QTokenizer::Identifier && m_tokens.textView() == QLatin1String("noDuplicatePal")) {
                m_key = m_tokens.text();
                qint64 value = 0;
                if (readEqual(token) && readInteger(token, std::numeric_limits<qint64>::min(),
                                                    std::numeric_limits<qint64>::max(), value))
                    m_reusePalettes = value > 0;
            }
            token = finishLine(token);
        }
    }

    // An open macro stands for a change, since it is opened only when a palette or sprite is about
    // to be kept. close() leaves the flag set, so the answer holds after it as well.
    bool changed() const { return m_macroOpen; }
    // Whether a sprite the list names was left out on the person's answer.
    bool skipped() const { return m_skipped; }
    // Must follow run() before the undo stack is used for anything else: until the macro ends,
    // later commands would become part of the import's step.
    void close()
    {
        if (m_macroOpen)
            m_owner->undoStack()->endMacro();
    }
    const QStringList &problems() const { return m_problems; }

private:
    // The number is the line last noted in m_line. A problem found once a section is complete
    // therefore names its last key line, or the header when it has none.
    void problem(const QString &text)
    {
        m_problems << QSprites::tr("Line %1: %2").arg(m_line).arg(text);
    }

    // The one undo step of the import, opened before its first change.
    void openMacro()
    {
        // Opening it late keeps an import that adds nothing from leaving an empty step on the undo
        // stack.
        if (!m_macroOpen) {
            m_owner->undoStack()->beginMacro(QStringLiteral("import"));
            m_macroOpen = true;
        }
    }

    // Leaves the rest of the line whose last token read was `token`; gives the
    // first token of the next line that holds one.
    int finishLine(int token)
    {
        if (token == QTokenizer::End)
            return token;
        // When the last token read was the line end itself, the tokenizer already stands on the
        // next line; skipping then would lose that line. This is why the value readers hand their
        // token back by reference, also when they fail.
        if (token != QTokenizer::LineEnd) {
            m_tokens.skipLine();
            token = m_tokens.next();
        }
        while (token == QTokenizer::LineEnd)
            token = m_tokens.next();
        return token;
    }

    // A key line: the key has been read (an identifier). Gives its "=" and
    // leaves the tokenizer after it; false when the line has none.
    bool readEqual(int &token)
    {
        token = m_tokens.next();
        if (token != QTokenizer::Equal) {
            problem(QSprites::tr("\"%1\" is not followed by \"=\".").arg(m_key));
            return false;
        }
        return true;
    }

    // One integer value; out-of-range and other values are refused.
    bool readInteger(int &token, qint64 minimum, qint64 maximum, qint64 &value)
    {
        token = m_tokens.next();
        if (token != QTokenizer::Integer) {
            problem(QSprites::tr("\"%1\" needs a whole number.").arg(m_key));
            return false;
        }
        bool ok = false;
        value = m_tokens.textView().toLongLong(&ok);
        // ok is false for a number that does not fit 64 bits, which would otherwise slip through
        // the range check as 0.
        if (!ok || value < minimum || value > maximum) {
            problem(QSprites::tr("%1 is out of range for \"%2\".").arg(m_tokens.text(), m_key));
            return false;
        }
        return true;
    }

    // The rest of the line after "=", without a ';' comment and blanks.
    bool readFile(int &token, QString &value)
    {
        // The rest of the line is taken as one text and not as tokens, so a name such as 0-0.png
        // or one with blanks inside stays whole.
        token = m_tokens.readUntil(value, QLatin1Char('\n'));
        value = value.trimmed();
        if (value.isEmpty()) {
            problem(QSprites::tr("\"%1\" names no file.").arg(m_key));
            return false;
        }
        return true;
    }

    QString path(const QString &file) const { return m_folder + file; }

    // Reads one palette section up to the first line that is not a key line, then adds the
    // palette. Unusable lines are reported and the rest of the section still counts; the palette
    // is added even when its file could not be read, so sprites that name its number find it.
    int readPalette(int token)
    {
        if (m_palettes >= MaxListEntries) {
            problem(QSprites::tr("The list names more than %1 palettes; the rest is left out.").arg(MaxListEntries));
            // The token goes back unused; run() sees the flag and ends there. What was added up to
            // this point stays.
            m_stopped = true;
            return token;
        }
        ++m_palettes;
        // The colours start anew with each section, while group and index are members: a section
        // that lacks one of those lines takes the value of the section before, or 0 in the first.
        QRGBPal colours;
        while (token == QTokenizer::Identifier) {
            m_line = m_tokens.line();
            m_key = m_tokens.text();
            const QString key = m_key.toLower();
            qint64 value = 0;
            if (key == QLatin1String("group") || key == QLatin1String("number")) {
                if (readEqual(token) && readInteger(token, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<uint>::max(), value))
                    (key == QLatin1String("group") ? m_paletteGroup : m_paletteIndex) = value;
            } else if (key == QLatin1String("file")) {
                QString file;
                if (readEqual(token) && readFile(token, file)) {
                    QRGBPalette palette(&colours);
                    if (!palette.load(path(file)))
                        problem(QSprites::tr("Could not read the palette file %1: %2")
                                    .arg(file, palette.errorString()));
                }
            } else {
                problem(QSprites::tr("Unknown key \"%1\".").arg(m_key));
            }
            token = finishLine(token);
        }
        // addPalette records its own undo command, so the macro must be open before the call for
        // that command to become part of the import's step.
        openMacro();
        // Palette numbers are 16 bits wide; a negative index takes the next
        // free index of the group.
        const QSpritePaletteShareMode share = m_reusePalettes ? ShareEqual : NewPalette;
        // The narrowing keeps the low 16 bits with their sign: 65535 becomes -1, which as an index
        // asks for the next free one and as a group becomes 4294967295.
        m_owner->addPalette(colours, share, uint(int(qint16(m_paletteGroup))), int(qint16(m_paletteIndex)));
        return token;
    }

    // Reads one sprite section. The sprite is inserted first, unrecorded, so that the file line
    // has a sprite to load into; numbers, axis, flags and palette are gathered in info and set at
    // the end. It is then either kept, with one recorded insertion, or taken out again.
    int readSprite(int token)
    {
        if (m_sprites >= MaxListEntries) {
            problem(QSprites::tr("The list names more than %1 sprites; the rest is left out.").arg(MaxListEntries));
            m_stopped = true;
            return token;
        }
        // Counts sections read, so sprites that are left out later use up the limit too.
        ++m_sprites;
        QSprite *sprite;
        {
            QSprites::SuspendUndo suspend(m_owner);
            sprite = m_owner->insert(m_position);
        }
        // Starts from the values of the freshly inserted sprite: a key that is missing or unusable
        // leaves its default.
        QSpriteInfo info = sprite->info();
        while (token == QTokenizer::Identifier) {
            m_line = m_tokens.line();
            m_key = m_tokens.text();
            const QString key = m_key.toLower();
            qint64 value = 0;
            if (key == QLatin1String("group") || key == QLatin1String("number") || key == QLatin1String("image")) {
                if (readEqual(token)
                    && readInteger(token, std::numeric_limits<int>::min(), std::numeric_limits<uint>::max(), value))
                    (key == QLatin1String("group") ? info.group : info.index) = quint32(value);
            } else if (key == QLatin1String("xaxis") || key == QLatin1String("yaxis")) {
                if (readEqual(token)
                    && readInteger(token, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value))
                    (key == QLatin1String("xaxis") ? info.x : info.y) = int(value);
            } else if (key == QLatin1String("flags")) {
                if (readEqual(token)
                    && readInteger(token, std::numeric_limits<int>::min(), std::numeric_limits<uint>::max(), value))
                    info.flags = quint16(value);
            } else if (key == QLatin1String("palette")) {
                qint64 group = 0, index = 0;
                if (readEqual(token)
                    && readInteger(token, std::numeric_limits<int>::min(), std::numeric_limits<uint>::max(), group)) {
                    token = m_tokens.next();
                    if (token != QTokenizer::Comma) {
                        problem(QSprites::tr("\"%1\" needs a group and an index.").arg(m_key));
                    } else if (readInteger(token, std::numeric_limits<int>::min(), std::numeric_limits<uint>::max(),
                                           index)) {
                        // The group is narrowed exactly as readPalette does it, so that 65535 and
                        // -1 both find a palette stored under that group. Palettes the archive
                        // held before the import are searched as well, and the first match is
                        // taken.
                        const int found =
                            m_owner->findPalette(0, uint(int(qint16(group))), quint32(index));
                        if (found >= 0)
                            info.palette = m_owner->paletteAt(uint(found));
                        else
                            problem(QSprites::tr("There is no palette %1,%2.").arg(qint16(group)).arg(index));
                    }
                }
            } else if (key == QLatin1String("file") || key == QLatin1String("pcxfile")) {
                QString file;
                if (readEqual(token) && readFile(token, file))
                    setImage(sprite, file);
            } else {
                problem(QSprites::tr("Unknown key \"%1\".").arg(m_key));
            }
            token = finishLine(token);
        }
        // Known only now that the section is read: whether the number is
        // another sprite's, which the new one would shadow or hide behind.
        QString why;
        // The same answer variable goes into every call of one import. On false the sprite is not
        // wanted; an empty reason means there is nothing to report about it.
        if (!m_taken.settle(m_takenAnswer, info.group, info.index, 1, &why)) {
            if (!why.isEmpty())
                problem(QSprites::tr("The sprite %1,%2 was left out: %3").arg(info.group).arg(info.index).arg(why));
            QSprites::SuspendUndo suspend(m_owner);
            // The position is looked up from the pointer. Insertion and removal are both
            // unrecorded, and m_position stays, so the next sprite goes to the same place.
            m_owner->remove(uint(m_owner->indexOf(sprite)));
            m_skipped = true;
            return token;
        }
        openMacro();
        // Entered only for sprites that are kept, so that a later section with the same number is
        // checked against this one too.
        m_taken.insert(info.group, info.index);
        sprite->setInfoDirect(info);
        // The row has been in the model since the insertion, still with the default numbers; the
        // views learn of the final ones here.
        m_owner->spriteChanged(sprite);
        // Pushed only now because the command takes the finished info and image. The sprite is
        // already in the list, and a command's first redo does nothing, so the push does not
        // insert it twice.
        m_owner->undoStack()->push(new SpriteInsert(m_owner, m_position, sprite->info(), sprite->image(0)));
        ++m_position;
        return token;
    }

    // Gives the sprite the image of a file, reading each file once per import. Sprites that name
    // the same file share one record, which restores the sharing that ListExport expresses by
    // repeating a file name.
    void setImage(QSprite *sprite, const QString &file)
    {
        // A second file line of one section starts from no image, so that
        // the image it replaces stays with the file that brought it.
        sprite->releaseImage();
        // The key is the name as the list spells it; two spellings of one path are read as two
        // files. A file that failed before is known as well, so its problem is not reported again.
        const auto known = m_loaded.constFind(file);
        if (known != m_loaded.constEnd()) {
            sprite->shareImageRecord(*known);
            return;
        }
        const QImage image = loadImageFile(path(file));
        if (image.isNull()) {
            problem(QSprites::tr("Could not read the image file %1.").arg(file));
        } else {
            // The image must not be recorded by itself: the SpriteInsert command pushed at the end
            // of the section carries it.
            QSprites::SuspendUndo suspend(m_owner);
            sprite->setImage(image, Share, false, Ignore, QSubItem());
            if (!sprite->imageRecord())
                problem(QSprites::tr("The image file %1 cannot be a sprite.").arg(file));
        }
        QSpriteImageRecord *record = sprite->imageRecord();
        // This reference belongs to the import and not to the sprite. Without it the record could
        // vanish when its only sprite is left out, and m_loaded would keep a dangling pointer.
        if (record)
            record->addRef();
        m_loaded.insert(file, record);
    }

    QSprites *m_owner;
    QTokenizer m_tokens;
    QString m_folder;
    // Where the next sprite goes. Starting at 3, the first kept sprite takes 3 and the next 4, so
    // they stand in list order.
    uint m_position;
    int m_line = 1;
    QString m_key;
    bool m_reusePalettes = false;
    qint64 m_paletteGroup = 0;
    qint64 m_paletteIndex = 0;
    int m_palettes = 0;
    int m_sprites = 0;
    bool m_stopped = false;
    bool m_macroOpen = false;
    bool m_skipped = false;
    // The numbers the archive had before the import, and those it gave.
    QSpriteNumbers m_taken;
    QUserPrompt::Button m_takenAnswer = QUserPrompt::NoButton;
    QHash<QString, QSpriteImageRecord *> m_loaded;
    QStringList m_problems;
};

} // namespace

// Collects the group's sprites that have an image, in archive order, and the palettes their
// indexed images use, each once in the order of first use. Palettes of the archive that this group
// does not use are not written.
bool QSprites::exportGroup(uint group, const QString &listPath)
{
    QList<QSprite *> sprites;
    QList<QSpritePalette *> palettes;
    for (QSprite *sprite : std::as_const(m_sprites)) {
        if (sprite->itemGroup() != group || !sprite->imageRecord())
            continue;
        sprites << sprite;
        QSpritePalette *palette = sprite->palette();
        if (palette && palette->hasColors() && sprite->imageProperties().format == QImage::Format_Indexed8
            && !palettes.contains(palette))
            palettes << palette;
    }
    ListExport out(this, listPath);
    return out.run(palettes, sprites, false);
}

// Hands over the full lists, entries without colours or image included; ListExport passes over
// those but counts them as steps.
bool QSprites::exportAll(const QString &listPath)
{
    ListExport out(this, listPath);
    return out.run(m_palettes, m_sprites, true);
}

bool QSprites::importDef(const QString &listPath, int position)
{
    QFile file;
    QString error;
    if (!QFileInfo::exists(listPath))
        error = QSprites::tr("The file does not exist.");
    else if (openRegularFile(file, listPath, &error) && file.size() > MaxListBytes)
        error = QSprites::tr("The file is larger than %1 MB.").arg(MaxListBytes / (1024 * 1024));
    if (!error.isEmpty()) {
        QUserPrompt::instance()->critical(
            QSprites::tr("Sprite loading error"),
            QSprites::tr("Could not read the sprite list %1: %2").arg(QDir::toNativeSeparators(listPath), error));
        return false;
    }
    // The size was checked against the limit above.
    QString text = QString::fromUtf8(file.read(file.size()));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString folder = QFileInfo(listPath).absolutePath() + QLatin1Char('/');
    // With 10 sprites in the archive, -1 and 12 both give 10, which appends, while 3 gives 3.
    const uint at = position < 0 || uint(position) > count() ? count() : uint(position);

    // The import is one change: views and the check hear of it once, at its
    // end, not after every sprite (the check of a growing archive on each
    // insert made a long list take minutes).
    const bool macroWasOpen = m_macroOpen;
    const bool wasModified = m_modified;
    m_macroOpen = true;
    ListImport import(this, text, folder, at);
    import.run();
    import.close();
    m_macroOpen = macroWasOpen;
    if (!import.changed()) {
        // A sprite that was read and then left out went in and out again
        // with nothing recorded: the archive stands as it was.
        m_modified = wasModified;
    }
    // Every sprite read was left out on request and no palette was added. That is a completed
    // import and not an error, so the result is true, without a notification.
    if (!import.changed() && import.skipped()) {
        if (!import.problems().isEmpty()) {
            QUserPrompt::instance()->warning(
                QSprites::tr("Sprite list import"),
                reportText(QSprites::tr("Some lines of %1 could not be used:").arg(QDir::toNativeSeparators(listPath)),
                           import.problems()));
        }
        return true;
    }
    // Each palette section adds something and each sprite section is either kept or skipped, so
    // getting here means that no section was read.
    if (!import.changed()) {
        QStringList problems = import.problems();
        QString lead = text.trimmed().isEmpty()
                           ? QSprites::tr("The sprite list %1 is empty.")
                           : QSprites::tr("The file %1 is not a sprite list: it holds no [SpriteDef] or "
                                          "[PaletteDef] section.");
        QUserPrompt::instance()->warning(QSprites::tr("Sprite list import"),
                                         problems.isEmpty()
                                             ? lead.arg(QDir::toNativeSeparators(listPath))
                                             : reportText(lead.arg(QDir::toNativeSeparators(listPath)), problems));
        return false;
    }
    // Comes after m_macroOpen was restored, since notify() emits nothing while it is set. Inside
    // an outer macro it therefore only sets the modified flag.
    notify();
    if (!import.problems().isEmpty()) {
        QUserPrompt::instance()->warning(
            QSprites::tr("Sprite list import"),
            reportText(QSprites::tr("Some lines of %1 could not be used:").arg(QDir::toNativeSeparators(listPath)),
                       import.problems()));
    }
    return true;
}
