// Sound lists: the sounds as separate WAV files beside a list that names
// them. The engine's sound-maker tool reads a list of the suffix "def" (Latin-1:
// the list's base name, then file, group and number, one per line); the
// program reads back only its own list, UTF-8 "[SoundDef]" sections with the
// keys group, sample (or number) and file.
#include "sounds/qsounds.h"
#include "sounds/qsoundnumbers.h"

#include "core/fileutils.h"
#include "core/qsavedfile.h"
#include "text/qtokenizer.h"
#include "core/quserprompt.h"
#include "sounds/soundundocommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <climits>

namespace {

// An SND archive addresses its bytes with 32-bit offsets: a 512-byte header,
// then a 16-byte sub-header before every sample. What it cannot hold is not
// imported.
const qint64 SndLimit = 0xFFFFFFFFll;
const qint64 SndHeaderSize = 512;
const qint64 SndSubHeaderSize = 16;
// A list names each sound in a few dozen bytes; a larger file is not a list.
const qint64 MaxListSize = 16 * 1024 * 1024;
const int MaxProblemsShown = 20;

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

quint64 numberKey(qint32 group, qint32 sampleNumber)
{
    return (quint64(quint32(group)) << 32) | quint32(sampleNumber);
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString &error)
{
    QSavedFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (!::writeWhole(file, bytes)) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!commitSaveFile(file, &error))
        return false;
    return true;
}

void showProblems(const QString &title, const QString &intro, const QStringList &problems)
{
    QStringList shown = problems.mid(0, MaxProblemsShown);
    if (problems.size() > MaxProblemsShown)
        shown << QSounds::tr("... and %n more.", nullptr, int(problems.size() - MaxProblemsShown));
    QUserPrompt::instance()->warning(title, intro + QStringLiteral("\n\n") + shown.join(QLatin1Char('\n')));
}

// Moves to the first token of the next line that holds one, from a token
// (not a line end) of the current line.
int nextLine(QTokenizer &tokens)
{
    tokens.skipLine();
    const int token = tokens.next();
    return token == QTokenizer::LineEnd ? tokens.next() : token;
}

// The same from the last token read, which may already have ended the line.
int finishLine(QTokenizer &tokens, int token)
{
    if (token == QTokenizer::End)
        return token;
    if (token == QTokenizer::LineEnd)
        return tokens.next();
    return nextLine(tokens);
}

int skipToBracket(QTokenizer &tokens, int token)
{
    while (token != QTokenizer::End && token != QTokenizer::LeftBracket)
        token = tokens.next();
    return token;
}

} // namespace

bool QSounds::exportAll(const QString &path)
{
    QList<int> rows;
    rows.reserve(m_sounds.size());
    for (int i = 0; i < m_sounds.size(); ++i)
        rows << i;
    return exportSounds(rows, path);
}

bool QSounds::exportGroup(int group, const QString &path)
{
    QList<int> rows;
    for (int i = 0; i < m_sounds.size(); ++i) {
        if (m_sounds.at(i)->group == group)
            rows << i;
    }
    return exportSounds(rows, path);
}

bool QSounds::exportSounds(const QList<int> &rows, const QString &path)
{
    const QString title = tr("Export sounds");
    QSavedFile list(path);
    if (!list.open(QIODevice::WriteOnly)) {
        QUserPrompt::instance()->warning(
            title, tr("The list %1 cannot be written: %2").arg(shownPath(path), list.errorString()));
        return false;
    }
    const QFileInfo listInfo(path);
    const QDir folder = listInfo.absoluteDir();
    // The suffix test is exact: "kfm.DEF" gets the program's own list.
    const bool engineList = listInfo.suffix() == QLatin1String("def");
    const int total = int(m_sounds.size());

    bool goOn = true;
    emit progress(0, uint(rows.size()), goOn);

    QString text;
    if (engineList)
        text = listInfo.completeBaseName() + QLatin1Char('\n');

    // Sounds sharing their numbers share the file name; only one with the
    // same bytes may share the file itself.
    struct Written
    {
        QString name;
        int row;
        qsizetype size;
    };
    QHash<quint64, QList<Written>> written;
    // Names are compared without regard to case, as the engine's file
    // systems do; the list itself is never overwritten by a WAV file.
    QSet<QString> taken{listInfo.fileName().toLower()};
    QStringList problems;

    for (int done = 0; done < rows.size(); ++done) {
        // A progress receiver that let the user edit the sounds meanwhile
        // would leave the rows pointing elsewhere.
        if (m_sounds.size() != total) {
            problems << tr("The sounds changed during the export, which was stopped.");
            break;
        }
        const int row = rows.at(done);
        const SoundEntry *sound = m_sounds.at(row);
        const QString base = QStringLiteral("%1-%2").arg(sound->group).arg(sound->sampleNumber);
        const QByteArray bytes = sample(uint(row));
        QString name;
        // The store answers a failed read with no bytes: that must not be
        // written as a sound without sample.
        if (sound->sample && bytes.size() != sound->sample->rawLength) {
            problems << tr("Sound %1, %2: its sample cannot be read.").arg(sound->group).arg(sound->sampleNumber);
        } else {
            QList<Written> &same = written[numberKey(sound->group, sound->sampleNumber)];
            for (const Written &earlier : same) {
                if (earlier.size == bytes.size() && sample(uint(earlier.row)) == bytes) {
                    name = earlier.name;
                    break;
                }
            }
            if (name.isEmpty()) {
                QString candidate = base + QLatin1String(".wav");
                for (int k = 2; taken.contains(candidate.toLower()); ++k)
                    candidate = QStringLiteral("%1_%2.wav").arg(base).arg(k);
                const QString target = folder.filePath(candidate);
                QString error;
                if (writeWhole(target, bytes, error)) {
                    name = candidate;
                    taken.insert(candidate.toLower());
                    same.append({name, row, bytes.size()});
                } else {
                    problems << tr("%1: %2").arg(shownPath(target), error);
                }
            }
        }
        // Only files that were written are named.
        if (!name.isEmpty()) {
            if (engineList) {
                text += QStringLiteral("%1\n%2\n%3\n").arg(name).arg(sound->group).arg(sound->sampleNumber);
            } else {
                text += QStringLiteral("\n[SoundDef]\ngroup = %1\nsample = %2\n").arg(sound->group).arg(sound->sampleNumber);
                text += QStringLiteral("file = %1\n").arg(name);
            }
        }
        emit progress(uint(done + 1), 0, goOn);
        if (!goOn)
            break;
    }

    const QByteArray encoded = engineList ? text.toLatin1() : text.toUtf8();
    if (!writeWhole(list, encoded)) {
        problems.prepend(tr("%1: %2").arg(shownPath(path), list.errorString()));
        list.cancelWriting();
    } else if (QString reason; !commitSaveFile(list, &reason)) {
        problems.prepend(tr("%1: %2").arg(shownPath(path), reason));
    }
    if (problems.isEmpty())
        return true;
    showProblems(title, tr("Not everything could be exported to %1:").arg(shownPath(path)), problems);
    return false;
}

bool QSounds::importFromDef(const QString &path, int index)
{
    const QString title = tr("Import sounds");
    QFile file;
    // Only a regular file: a device would be read without end.
    if (!openRegularFile(file, path)) {
        QUserPrompt::instance()->warning(title, tr("The list %1 cannot be read.").arg(shownPath(path)));
        return false;
    }
    const QByteArray bytes = file.read(qMin(file.size(), MaxListSize) + 1);
    if (file.error() != QFileDevice::NoError) {
        QUserPrompt::instance()->warning(
            title, tr("The list %1 cannot be read: %2").arg(shownPath(path), file.errorString()));
        return false;
    }
    if (bytes.size() > MaxListSize) {
        QUserPrompt::instance()->warning(title, tr("The file %1 is too large to be a sound list.").arg(shownPath(path)));
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);

    QStringList problems;
    importList(text, QFileInfo(path).absolutePath(), index, problems);
    if (problems.isEmpty())
        return true;
    showProblems(title, tr("Some entries of the list %1 were not imported:").arg(shownPath(path)), problems);
    return false;
}

void QSounds::importList(const QString &text, const QString &folder, int index, QStringList &problems)
{
    const QDir base(folder);
    // An index beyond the end appends; the undo steps must name the row the
    // sound really went to.
    int at = index < 0 || index > m_sounds.size() ? int(m_sounds.size()) : index;
    qint64 archiveSize = SndHeaderSize;
    for (const SoundEntry *sound : qAsConst(m_sounds))
        archiveSize += SndSubHeaderSize + (sound->sample ? sound->sample->rawLength : 0);

    // Opened at the first sound that goes in: a list whose every sound was
    // left out leaves the archive as it was, with no step to undo.
    bool macroOpen = false;
    const bool wasModified = m_modified;
    // Announced once at the end: a check after every sound would make a long
    // list take time that grows with its square.
    ++m_compoundDepth;
    // The numbers the archive had before the import, and those it gave.
    QSoundNumbers taken(this);
    QUserPrompt::Button takenAnswer = QUserPrompt::NoButton;

    bool anySection = false;
    QTokenizer tokens(text);
    int token = skipToBracket(tokens, tokens.next());
    while (token == QTokenizer::LeftBracket) {
        const int headerLine = tokens.line();
        token = tokens.next();
        // The name is compared in this exact case.
        if (token != QTokenizer::Identifier || tokens.textView() != u"SoundDef") {
            token = skipToBracket(tokens, token);
            continue;
        }
        anySection = true;
        token = nextLine(tokens);

        ++m_undoSuspend;
        insert(uint(at));
        --m_undoSuspend;
        bool fileNamed = false;
        bool loaded = false;
        QByteArray bytes;

        while (token == QTokenizer::Identifier) {
            const int line = tokens.line();
            const QString key = tokens.text();
            const bool isGroup = key.compare(QLatin1String("group"), Qt::CaseInsensitive) == 0;
            const bool isNumber = key.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0
                || key.compare(QLatin1String("sample"), Qt::CaseInsensitive) == 0;
            const bool isFile = key.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
            if (!isGroup && !isNumber && !isFile) {
                token = nextLine(tokens);
                continue;
            }
            token = tokens.next();
            if (token != QTokenizer::Equal) {
                problems << tr("Line %1: \"%2\" has no \"=\".").arg(line).arg(key);
                token = finishLine(tokens, token);
                continue;
            }
            if (isFile) {
                QString value;
                token = tokens.readUntil(value, QLatin1Char('\n'));
                value = value.trimmed();
                fileNamed = true;
                // The value is relative to the list's folder; a path that
                // leaves it is taken as the list names it.
                const QString target = base.filePath(value);
                const qint64 room = SndLimit - archiveSize - SndSubHeaderSize;
                QFile sampleFile;
                if (value.isEmpty()) {
                    problems << tr("Line %1: the file name is missing.").arg(line);
                } else if (!QFileInfo(target).isFile()) {
                    problems << tr("Line %1: the file %2 was not found.").arg(line).arg(shownPath(target));
                } else if (!openRegularFile(sampleFile, target)) {
                    problems << tr("Line %1: the file %2 cannot be read.").arg(line).arg(shownPath(target));
                } else if (sampleFile.size() > room) {
                    problems << tr("Line %1: the file %2 does not fit into a sound archive.")
                                    .arg(line)
                                    .arg(shownPath(target));
                } else {
                    // One byte more than the file holds tells a file that
                    // changed while it was read.
                    const qint64 size = sampleFile.size();
                    const QByteArray read = sampleFile.read(size + 1);
                    if (sampleFile.error() != QFileDevice::NoError || read.size() != size) {
                        problems << tr("Line %1: the file %2 cannot be read.").arg(line).arg(shownPath(target));
                    } else {
                        bytes = read;
                        loaded = true;
                        ++m_undoSuspend;
                        setSample(uint(at), bytes);
                        --m_undoSuspend;
                    }
                }
                if (token == QTokenizer::LineEnd)
                    token = tokens.next();
                continue;
            }
            token = tokens.next();
            bool ok = false;
            int value = 0;
            // A number longer than the tokenizer keeps is cut short: no number.
            if (token == QTokenizer::Integer && tokens.textView().size() < QTokenizer::MaxTextLength)
                value = tokens.textView().toInt(&ok, 10);
            if (!ok) {
                problems << tr("Line %1: \"%2\" needs a whole number from %3 to %4.")
                                .arg(line)
                                .arg(key)
                                .arg(INT_MIN)
                                .arg(INT_MAX);
            } else {
                QSubItem number = soundNumber(uint(at));
                if (isGroup)
                    number.group = quint32(value);
                else
                    number.index = quint32(value);
                ++m_undoSuspend;
                setSoundNumber(uint(at), number);
                --m_undoSuspend;
            }
            token = finishLine(tokens, token);
        }
        // A line that is no key line ends the section; the lines after it
        // up to the next section belong to nothing.
        if (token != QTokenizer::End && token != QTokenizer::LeftBracket) {
            problems << tr("Line %1: this line cannot be read; the lines up to the next section were skipped.")
                            .arg(tokens.line());
            token = skipToBracket(tokens, token);
        }

        // Known only now that the section is read: whether the number is
        // another sound's, which the new one would shadow or hide behind.
        QSubItem number = soundNumber(uint(at));
        QString why;
        if (loaded && !taken.settle(takenAnswer, number.group, number.index, 1, &why)) {
            if (!why.isEmpty())
                problems << tr("The sound %1,%2 was left out: %3").arg(qint32(number.group)).arg(number.index).arg(why);
            ++m_undoSuspend;
            remove(uint(at));
            --m_undoSuspend;
        } else if (loaded) {
            if (number != soundNumber(uint(at))) {
                ++m_undoSuspend;
                setSoundNumber(uint(at), number);
                --m_undoSuspend;
            }
            taken.insert(number.group, number.index);
            if (!macroOpen) {
                m_undoStack.beginMacro(QStringLiteral("import"));
                macroOpen = true;
            }
            if (isRecording())
                pushCommand(new SoundInsert(this, uint(at), soundNumber(uint(at)), bytes, true));
            archiveSize += SndSubHeaderSize + bytes.size();
            ++at;
        } else {
            if (!fileNamed)
                problems << tr("Line %1: the sound names no file and was left out.").arg(headerLine);
            ++m_undoSuspend;
            remove(uint(at));
            --m_undoSuspend;
        }
    }
    if (!anySection)
        problems << tr("The list holds no [SoundDef] section.");

    --m_compoundDepth;
    if (!macroOpen) {
        // What went in went out again with nothing recorded.
        m_modified = wasModified;
        return;
    }
    m_undoStack.endMacro();
    m_modified = true;
    if (!inCompoundChange()) {
        emit changed();
        check();
    }
}
