#include "qproject.h"
#include "qproject_p.h"

#include "core/fileutils.h"
#include "core/quserprompt.h"
#include "enginetext/qdefinitions.h"
#include "imaging/qrgbpalette.h"
#include "sprites/qsprites.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

using namespace QProjectFiles;

// Palette files that several slots name -------------------------------------------

namespace {

// The colours an ACT file keeps of a palette: red, green and blue of each
// entry, in the palette's order.
QByteArray actColours(const QRGBPal &colours)
{
    QByteArray bytes;
    bytes.reserve(3 * QRGBPal::Size);
    for (int i = 0; i < QRGBPal::Size; ++i) {
        bytes.append(char(colours[i].red));
        bytes.append(char(colours[i].green));
        bytes.append(char(colours[i].blue));
    }
    return bytes;
}

// The colours of the palette file at path as the project would read them;
// empty when there is no such palette.
QByteArray fileColours(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QRGBPal colours{};
    QRGBPalette reader(&colours);
    return reader.load(path) ? actColours(colours) : QByteArray();
}

// "1,1, 1,2 and 1,3" for the slots 0, 1 and 2.
QString slotList(const QList<int> &members)
{
    QStringList shown;
    for (int slot : members)
        shown << QStringLiteral("1,%1").arg(slot + 1);
    const QString last = shown.takeLast();
    return shown.isEmpty() ? last : QProject::tr("%1 and %2").arg(shown.join(QStringLiteral(", ")), last);
}

} // namespace

bool QProject::planPalettes(const QString &folder, uint sffVersion, bool copy, bool ask, PalettePlan *plan)
{
    DefFileNames names;
    projectFiles(names);
    // The files as the DEF names them, each with the slots written there.
    QList<std::pair<QString, QList<int>>> files;
    for (int i = 0; i < 12; ++i) {
        if (!savesPalette(i, sffVersion))
            continue;
        const QString &name = names.paletteFiles[i];
        plan->names[i] = name;
        const QString key = QDir::cleanPath(name).toLower();
        auto it = std::find_if(files.begin(), files.end(), [&key](const auto &file) { return file.first == key; });
        if (it == files.end())
            files.append({key, {i}});
        else
            it->second << i;
    }

    // A free name is one no file in the DEF's folder has (whatever the
    // case: the engine's content comes from Windows), no DEF line names and
    // no other palette of this save takes.
    QStringList taken = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const auto &[element, written] : definedFiles(definitions))
        taken << QDir::cleanPath(written);
    const auto freeName = [&taken](const QString &shared, int slot) {
        QString stem = QFileInfo(shared).completeBaseName();
        if (stem.isEmpty() || stem.startsWith(QLatin1Char('.')))
            stem = QStringLiteral("palette");
        for (int n = 1;; ++n) {
            const QString name = QStringLiteral("%1-pal%2%3.act")
                                     .arg(stem)
                                     .arg(slot + 1)
                                     .arg(n > 1 ? QStringLiteral("-%1").arg(n) : QString());
            if (!taken.contains(name, Qt::CaseInsensitive)) {
                taken << name;
                return name;
            }
        }
    };

    const QString base = names.folder.isEmpty() ? folder : names.folder;
    struct Answer
    {
        QList<int> members;
        bool own = false;
        QString name;
    };
    QList<Answer> answers;
    for (const auto &[key, members] : std::as_const(files)) {
        if (members.size() < 2)
            continue;
        const QString &shared = plan->names[members.first()];
        // The slots by their colours, in the order of their numbers.
        QList<std::pair<QByteArray, QList<int>>> kinds;
        for (int slot : members) {
            const int k = sprites->findPalette(0, 1, uint(slot + 1));
            const QRGBPal *colours = sprites->paletteAt(uint(k))->colorData();
            const QByteArray bytes = colours ? actColours(*colours) : QByteArray();
            auto it =
                std::find_if(kinds.begin(), kinds.end(), [&bytes](const auto &kind) { return kind.first == bytes; });
            if (it == kinds.end())
                kinds.append({bytes, {slot}});
            else
                it->second << slot;
        }
        if (kinds.size() < 2)
            continue;
        // The colours the file holds now are the unchanged ones; without
        // such a file, those of the first slot.
        const QByteArray onDisk = base.isEmpty() ? QByteArray() : fileColours(pathInside(base, shared));
        int kept = 0;
        for (int j = 0; j < kinds.size(); ++j) {
            if (!onDisk.isEmpty() && kinds.at(j).first == onDisk)
                kept = j;
        }
        QList<int> staying = members; // the slots that still write this file
        for (int j = 0; j < kinds.size(); ++j) {
            if (j == kept)
                continue;
            const QList<int> &changed = kinds.at(j).second;
            QList<int> others;
            for (int slot : std::as_const(staying)) {
                if (!changed.contains(slot))
                    others << slot;
            }
            const QString name = freeName(shared, changed.first());
            QString lines;
            for (int slot : changed)
                lines += QStringLiteral("\npal%1 = %2").arg(slot + 1).arg(name);
            QString text =
                tr("The palettes %1 name one file, \"%2\", but the colours of %3 differ from those of %4: one file "
                   "cannot keep both.\n\nYes: write %3 into a file of its own, \"%5\", beside the DEF, whose line "
                   "then names it:%6\nNo: write %3 into \"%2\"; %4 then show the same colours.\nCancel: write "
                   "nothing.")
                    .arg(slotList(staying), shared, slotList(changed), slotList(others), name, lines);
            if (copy)
                text += QLatin1Char('\n') + tr("Only the copy is written so; the project stays as it is.");
            // A file of its own is the default: it loses no colours and
            // changes no other palette.
            const QUserPrompt::Button answer =
                ask ? QUserPrompt::instance()->question(tr("Shared palette file"), text,
                                                        QUserPrompt::Yes | QUserPrompt::No | QUserPrompt::Cancel,
                                                        QUserPrompt::Yes)
                    : QUserPrompt::Yes;
            if (answer == QUserPrompt::Yes) {
                answers.append({changed, true, name});
                for (int slot : changed)
                    staying.removeAll(slot);
            } else if (answer == QUserPrompt::No) {
                taken.removeAll(name);
                answers.append({staying, false, QString()});
                // Its colours are the file's from here on.
                for (int slot : std::as_const(staying))
                    plan->colours[slot] = changed.first();
            } else {
                m_cancelled = true;
                return false;
            }
        }
    }

    // Every question answered: the plan takes the answers.
    const QString target = folder.isEmpty() ? names.folder : folder;
    for (const Answer &answer : std::as_const(answers)) {
        if (!answer.own)
            continue;
        for (int slot : answer.members) {
            plan->names[slot] = answer.name;
            plan->colours[slot] = slot;
            Renamed renamed;
            renamed.palette = slot;
            renamed.oldPath =
                names.folder.isEmpty() ? QString() : names.folder + QLatin1Char('/') + names.paletteFiles[slot];
            renamed.newPath = QDir::cleanPath(target + QLatin1Char('/') + answer.name);
            plan->own.append(renamed);
        }
    }
    return true;
}

void QProject::takePlannedColours(const PalettePlan &plan)
{
    for (int i = 0; i < 12; ++i) {
        if (plan.colours[i] == i || plan.names[i].isEmpty())
            continue;
        const int from = sprites->findPalette(0, 1, uint(plan.colours[i] + 1));
        const int to = sprites->findPalette(0, 1, uint(i + 1));
        if (from < 0 || to < 0)
            continue;
        if (const QRGBPal *colours = sprites->paletteAt(uint(from))->colorData())
            sprites->paletteAt(uint(to))->setColors(QRGBPal(*colours), Share);
    }
}

bool QProject::saveDefinitionsCopy(const QString &path, const PalettePlan &plan, const QString &folder)
{
    // The copy's DEF names the files of its own; the project's text is
    // given back as it was, with nothing left to redo.
    const bool edited = nameInDefinitions(plan.own, folder);
    const bool saved = definitions->save(path, false, true);
    if (edited)
        giveBackDefinitions();
    return saved;
}

void QProject::giveBackDefinitions()
{
    definitions->document->undo();
    definitions->document->clearUndoRedoStacks(QTextDocument::RedoStack);
    definitions->updateHierarchy();
}

bool QProject::settleSharedPalettes()
{
    m_cancelled = false;
    // The save of a new project asks when it writes its palettes with the
    // other parts.
    if (isNew())
        return true;
    const QString folder = definitions->baseDirectory();
    PalettePlan plan;
    if (!planPalettes(folder, 0, false, true, &plan))
        return false;
    nameInDefinitions(plan.own, folder);
    takePlannedColours(plan);
    return true;
}

namespace {

// folder + "/" + name when that stays inside folder, links followed; else
// empty. Names come from the DEF, which may have come from anywhere.
QString paletteTarget(const QString &folder, const QString &name)
{
    const QString target = pathInside(folder, name);
    if (target.isEmpty())
        return QString();
    const QString canonicalRoot = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const QFileInfo existing(QFileInfo(target).absolutePath());
    if (existing.exists() && !(existing.canonicalFilePath() + QLatin1Char('/')).startsWith(canonicalRoot))
        return QString();
    return target;
}

} // namespace

QStringList QProject::savePalettes(const QString &caption)
{
    QStringList failed;
    DefFileNames names;
    // The names as the files are spelt in the folder: a DEF from Windows
    // may name them in another case.
    projectFiles(names);
    const QString folder = QFileInfo(definitions->fileName()).absolutePath();
    for (int i = 0; i < 12; ++i) {
        // A palette standing in for a file that could not be read stays
        // unwritten until the user changes it.
        if (!savesPalette(i))
            continue;
        const int k = sprites->findPalette(0, 1, uint(i + 1));
        QString target = paletteTarget(folder, names.paletteFiles[i]);
        if (target.isEmpty()) {
            // The DEF's name leads out of the project's folder: the user says where.
            target = QUserPrompt::instance()->saveFileName(caption + QStringLiteral(" 1, %1").arg(i + 1),
                                                           pathSetting(QStringLiteral("proj_path")),
                                                           QStringLiteral("Adobe Color Table (*.act)"));
            if (target.isEmpty())
                continue;
        }
        makeFilePath(target);
        if (!sprites->paletteAt(uint(k))->toFile(target))
            failed << target;
    }
    return failed;
}
