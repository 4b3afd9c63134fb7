// The list commands: adding and replacing WAV data, groups, export, import
// and find/replace.
#include "sounds/qsoundseditor.h"

#include "common/projectimport.h"
#include "common/shellaccess.h"
#include "core/qmugenmodel.h"
#include "core/qtextcodeclist.h"
#include "core/quserprompt.h"
#include "items/saveitem.h"
#include "qproject.h"
#include "framework/qeditorhost.h"
#include "shell/qprogress.h"
#include "sounds/qsoundnumbers.h"
#include "sounds/qsounds.h"
#include "sounds/expdlg.h"
#include "sounds/tabimport.h"
#include "sprites/addsom.h"
#include "sprites/delgrp.h"
#include "sprites/rengrp.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtEndian>

#include <climits>
#include <cstring>

namespace {

QString key(const QSubItem &n)
{
    return QStringLiteral("%1,%2").arg(n.group).arg(n.index);
}


// The largest WAV the archive takes: its entries hold 32-bit sizes.
const qint64 maxWavSize = qint64(1) << 31;

} // namespace

// ---- WAV data ----

QString QSoundsEditor::wavFilter()
{
    return tr("WAVEform Audio Format (*.wav)");
}

QString QSoundsEditor::exportFilter()
{
    return tr("Zandrel Export (*.zde)");
}

QString QSoundsEditor::wavProblem(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return tr("it is not a WAV file");
    // Every chunk is read: the format decides whether the engine plays the
    // samples, and the data chunk must be there and lie inside the file.
    bool haveFormat = false;
    bool haveData = false;
    qint64 at = 12;
    while (at + 8 <= size && !(haveFormat && haveData)) {
        const qint64 length = qFromLittleEndian<quint32>(p + at + 4);
        const qint64 body = at + 8;
        if (!haveFormat && std::memcmp(p + at, "fmt ", 4) == 0) {
            haveFormat = true;
            if (length < 16 || body + 16 > size)
                return tr("its format chunk is damaged");
            const char *f = p + body;
            quint16 tag = qFromLittleEndian<quint16>(f);
            const quint16 channels = qFromLittleEndian<quint16>(f + 2);
            const quint32 rate = qFromLittleEndian<quint32>(f + 4);
            const quint16 bits = qFromLittleEndian<quint16>(f + 14);
            if (tag == 0xFFFE && length >= 26 && body + 26 <= size)
                tag = qFromLittleEndian<quint16>(f + 24);
            if (tag != 1)
                return tag == 3 ? tr("its samples are 32-bit floating point, which the engine cannot play")
                                : tr("its data is compressed (format tag %1), which the engine cannot play").arg(tag);
            if (bits != 8 && bits != 16)
                return tr("its samples have %1 bits; the engine plays 8 and 16 bits").arg(bits);
            if (channels < 1 || channels > 2)
                return tr("it has %1 channels; the engine plays mono and stereo").arg(channels);
            if (rate == 0)
                return tr("its sample rate is 0");
        } else if (!haveData && std::memcmp(p + at, "data", 4) == 0) {
            haveData = true;
            if (length > size - body)
                return tr("its data chunk claims %1 bytes, but only %2 follow in the file")
                    .arg(length)
                    .arg(size - body);
        }
        at = body + length + (length & 1);
    }
    if (!haveFormat)
        return tr("it has no format chunk");
    if (!haveData)
        return tr("it has no data chunk");
    return QString();
}

int QSoundsEditor::addFiles(const QStringList &files, const QAddItemOptions *options)
{
    if (!m_sounds || files.isEmpty())
        return 0;
    QStringList refused;
    QList<QByteArray> data;
    QStringList accepted;
    for (const QString &path : files) {
        QFile file(path);
        QString problem;
        QByteArray bytes;
        if (QFileInfo(path).size() >= maxWavSize)
            problem = tr("it is too large");
        else if (!file.open(QIODevice::ReadOnly))
            problem = tr("it cannot be read (%1)").arg(file.errorString());
        else
            problem = wavProblem(bytes = file.readAll());
        if (problem.isEmpty()) {
            data << bytes;
            accepted << path;
        } else {
            refused << tr("%1: %2").arg(QDir::toNativeSeparators(path), problem);
        }
    }
    int at = hasCurrent() ? int(m_sounds->current) + 1 : (m_sounds->count() > 0 ? m_sounds->count() : 0);
    if (m_sounds->count() == 0)
        at = 0;
    const int first = at;
    if (!data.isEmpty()) {
        m_sounds->beginMacro();
        const int group = options ? options->group : 0;
        int number = options ? options->index : 0;
        const int step = !options || options->oneIncrement ? 1 : 10;
        QSoundNumbers taken(m_sounds);
        QUserPrompt::Button remembered = QUserPrompt::NoButton;
        for (int i = 0; i < data.size(); ++i) {
            const QString &path = accepted.at(i);
            // Numbers chosen for the user pass over the taken ones; a number
            // the user chose that is taken is asked about, as sprites are.
            QString why;
            if (!options) {
                const qint64 free = number <= 65535 ? taken.nextFree(uint(group), uint(number), 1) : -1;
                number = free < 0 ? 65536 : int(free);
            } else if (number <= 65535) {
                uint settled = uint(number);
                if (!taken.settle(remembered, uint(group), settled, uint(step), &why)) {
                    if (!why.isEmpty())
                        refused << tr("%1: %2").arg(QDir::toNativeSeparators(path), why);
                    continue;
                }
                number = int(settled);
            }
            if (number > 65535) {
                refused << tr("%1: %2").arg(QDir::toNativeSeparators(path),
                                           tr("no free number below 65536 is left in group %1").arg(group));
                continue;
            }
            m_sounds->insert(uint(at));
            m_sounds->setSample(uint(at), data.at(i));
            m_sounds->setSoundNumber(uint(at), QSubItem(quint32(group), quint32(number)));
            taken.insert(uint(group), uint(number));
            number += step;
            ++at;
        }
        m_sounds->endMacro();
        if (at > first)
            m_sounds->current = uint(at - 1);
    }
    refreshList();
    if (!refused.isEmpty())
        QUserPrompt::instance()->warning(actionText(226, "Add"),
                                         tr("These files were not added:\n%1").arg(refused.join(QLatin1Char('\n'))));
    return at - first;
}

void QSoundsEditor::add()
{
    if (!m_sounds)
        return;
    addPaths(QFileDialog::getOpenFileNames(shellWindow(host()), actionText(226, "Add"), soundFolder(), wavFilter()));
}

void QSoundsEditor::addPaths(QStringList files)
{
    if (!m_sounds || files.isEmpty())
        return;
    if (setting(QStringLiteral("sort_file_names")).toBool())
        sortFileNames(files);
    makeCurrent();
    rememberFolder(files.first());
    if (!setting(QStringLiteral("show_addsound_dialog")).toBool()) {
        addFiles(files, nullptr);
        return;
    }
    AddSom dialog(shellWindow(host()), true);
    // The proposal is a free number: the shown sound's group, its lowest
    // number not in use.
    const int group = hasCurrent() ? int(m_shownNumber.group) : 0;
    int free = 0;
    while (free < 65535 && m_sounds->find(0, group, free) >= 0)
        ++free;
    dialog.groupBox()->setValue(group);
    dialog.indexBox()->setValue(free);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QAddItemOptions options = dialog.values();
    addFiles(files, &options);
}

void QSoundsEditor::del()
{
    if (!hasCurrent())
        return;
    if (setting(QStringLiteral("confirm_delete")).toBool()
        && QUserPrompt::instance()->question(actionText(227, "Delete"), tr("Do you really want to delete the sound?"),
                                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes)
               != QUserPrompt::Yes)
        return;
    makeCurrent();
    m_sounds->remove(m_sounds->current);
    refreshList();
}

void QSoundsEditor::openWav()
{
    if (!hasCurrent())
        return;
    const QString title = actionText(228, "Change WAV...");
    const QString path = QUserPrompt::instance()->openFileName(title, soundFolder(), wavFilter());
    if (path.isEmpty())
        return;
    makeCurrent();
    rememberFolder(path);
    QFile file(path);
    QString problem;
    QByteArray bytes;
    if (QFileInfo(path).size() >= maxWavSize)
        problem = tr("it is too large");
    else if (!file.open(QIODevice::ReadOnly))
        problem = tr("it cannot be read (%1)").arg(file.errorString());
    else
        problem = wavProblem(bytes = file.readAll());
    if (!problem.isEmpty()) {
        QUserPrompt::instance()->warning(title, tr("%1: %2").arg(QDir::toNativeSeparators(path), problem));
        return;
    }
    m_sounds->setSample(m_sounds->current, bytes);
    selPosChanged(int(m_sounds->current));
}

void QSoundsEditor::saveWav()
{
    if (!hasCurrent())
        return;
    SaveItem range(shellWindow(host()), int(m_shownNumber.group));
    if (range.exec() != QDialog::Accepted)
        return;
    const QItemRange r = range.values();
    const QString title = actionText(229, "Save WAV...");
    const QString path = QUserPrompt::instance()->saveFileName(title, soundFolder(), wavFilter());
    if (path.isEmpty())
        return;
    rememberFolder(path);
    saveWavs(path, r.mode, r.group, r.interval, r.start, r.end);
}

void QSoundsEditor::duplicate()
{
    if (!hasCurrent())
        return;
    makeCurrent();
    m_sounds->duplicate(m_sounds->current);
    m_sounds->current += 1;
    refreshList();
}

void QSoundsEditor::delGroup()
{
    if (!hasCurrent())
        return;
    DelGrp dialog(shellWindow(host()), int(m_shownNumber.group));
    if (dialog.exec() != QDialog::Accepted)
        return;
    makeCurrent();
    const QGroupRange r = dialog.values();
    m_sounds->removeGroup(r.group, r.entireGroup, r.start, r.end);
    refreshList();
}

void QSoundsEditor::renameGroup()
{
    if (!hasCurrent())
        return;
    RenGrp dialog(shellWindow(host()), int(m_shownNumber.group));
    if (dialog.exec() != QDialog::Accepted)
        return;
    makeCurrent();
    const QGroupRename r = dialog.values();
    m_sounds->renameGroup(r.group, r.newGroup, r.entireGroup, r.start, r.end);
    refreshList();
}

// ---- Export and import ----

void QSoundsEditor::fileExport()
{
    if (!hasCurrent())
        return;
    ExpDlg dialog(shellWindow(host()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QExportChoice choice = dialog.values();
    const QString path = QUserPrompt::instance()->saveFileName(
        actionText(236, "Export..."), soundFolder(),
        exportFilter() + QStringLiteral(";;Elecbyte SndMaker (*.def)"));
    if (path.isEmpty())
        return;
    exportTo(path, choice.all, choice.group);
}

bool QSoundsEditor::exportTo(const QString &path, bool all, int group)
{
    if (!m_sounds)
        return false;
    rememberFolder(path);
    QProgress progress(shellWindow(host()), true, tr("Exporting sounds..."), nullptr);
    const QMetaObject::Connection c = connect(m_sounds, &QSounds::progress, &progress, &QProgress::onProgress);
    // The archive reports what it could not write.
    const bool written = all ? m_sounds->exportAll(path) : m_sounds->exportGroup(group, path);
    disconnect(c);
    return written;
}

int QSoundsEditor::saveWavs(const QString &path, int mode, int group, bool interval, int start, int end)
{
    if (!hasCurrent() || path.isEmpty())
        return 0;
    const QString title = actionText(229, "Save WAV...");
    QStringList failed;
    int written = 0;
    const auto write = [&](int i, const QString &file) {
        if (m_sounds->saveSample(uint(i), file))
            ++written;
        else
            failed << QDir::toNativeSeparators(file);
    };
    if (mode == 0) {
        write(int(m_sounds->current), path);
    } else {
        const QFileInfo info(path);
        const QString prefix = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_');
        for (int i = 0; i < m_sounds->count(); ++i) {
            const QSubItem n = m_sounds->soundNumber(uint(i));
            if (mode == 2
                && (int(n.group) != group || (interval && (int(n.index) < start || int(n.index) > end))))
                continue;
            write(i, prefix + QStringLiteral("%1-%2.wav").arg(n.group).arg(n.index));
        }
    }
    if (!failed.isEmpty())
        QUserPrompt::instance()->critical(title, tr("These files could not be written:\n%1")
                                                     .arg(failed.join(QLatin1Char('\n'))));
    return written;
}

void QSoundsEditor::fileImport()
{
    if (!m_sounds)
        return;
    const QString path =
        QUserPrompt::instance()->openFileName(actionText(237, "Import..."), soundFolder(), exportFilter());
    if (path.isEmpty())
        return;
    makeCurrent();
    rememberFolder(path);
    const int at = m_sounds->count() > 0 ? int(m_sounds->current) + 1 : 0;
    QProgress progress(shellWindow(host()), false, tr("Importing sounds..."), nullptr);
    const QMetaObject::Connection c = connect(m_sounds, &QSounds::progress, &progress, &QProgress::onProgress);
    m_sounds->importFromDef(path, at);
    disconnect(c);
    refreshList();
    definePos(at);
}

void QSoundsEditor::projImport()
{
    if (!m_sounds)
        return;
    if (!anotherProjectOpen(host())) {
        QUserPrompt::instance()->warning(tr("Warning"), tr("You can't import from the destination project!"));
        return;
    }
    makeCurrent();
    TabImport dialog(shellWindow(host()), host(), m_project, tr("Group"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    importFrom(dialog.values());
}

int QSoundsEditor::importFrom(const QImportSelection &choice)
{
    if (!m_sounds)
        return 0;
    // Only a project that is still open is taken: the handle came from a list.
    QProject *source = openProject(host(), choice.source);
    QSounds *from = source && source != m_project ? source->sounds : nullptr;
    const QString title = actionText(237, "Import...");
    int at = m_sounds->count() > 0 ? int(m_sounds->current) + 1 : 0;
    const int first = at;
    QStringList skipped;
    if (from) {
        // A number the archive (or an earlier copy) already has is asked
        // about: the engine plays only the first sound of a number.
        QUserPrompt::Button remembered = QUserPrompt::NoButton;
        QSoundNumbers taken(m_sounds);
        bool opened = false;
        for (int i = 0; i < from->count(); ++i) {
            const QSubItem n = from->soundNumber(uint(i));
            const qint64 group = qint32(n.group);
            if (!importTakes(choice, group, int(n.index)))
                continue;
            const qint64 renumbered = importedGroup(choice, group);
            // Groups are signed 32-bit numbers: one added past the largest
            // would be stored as a negative group.
            if (renumbered > INT_MAX) {
                skipped << QStringLiteral("%1,%2: %3")
                               .arg(group)
                               .arg(n.index)
                               .arg(tr("its group would be %1, past %2").arg(renumbered).arg(INT_MAX));
                continue;
            }
            const quint32 newGroup = quint32(renumbered);
            uint newIndex = n.index;
            QString why;
            if (!taken.settle(remembered, newGroup, newIndex, 1, &why)) {
                if (!why.isEmpty())
                    skipped << QStringLiteral("%1,%2: %3").arg(qint32(newGroup)).arg(newIndex).arg(why);
                continue;
            }
            // Opened at the first copy: an import whose every sound was left
            // out leaves no step to undo.
            if (!opened) {
                m_sounds->beginMacro();
                opened = true;
            }
            const QByteArray bytes = from->sample(uint(i));
            m_sounds->insert(uint(at));
            m_sounds->setSoundNumber(uint(at), QSubItem(newGroup, newIndex));
            if (from->hasSample(uint(i)))
                m_sounds->setSample(uint(at), bytes);
            taken.insert(newGroup, newIndex);
            ++at;
        }
        if (opened)
            m_sounds->endMacro();
    }
    const int imported = at - first;
    if (!skipped.isEmpty())
        QUserPrompt::instance()->warning(
            title, tr("These sounds were not imported:\n%1").arg(skipped.join(QLatin1Char('\n'))));
    if (imported == 0) {
        QUserPrompt::instance()->information(title, tr("No sound imported!"));
        return 0;
    }
    m_sounds->current = uint(first);
    refreshList();
    QUserPrompt::instance()->information(title, tr("%n sound(s) were imported!", nullptr, imported));
    return imported;
}

// ---- Find and replace ----

int QSoundsEditor::searchSound(int from, const QString &text, bool regExp, bool backward) const
{
    if (!m_sounds)
        return -1;
    return searchLabels(
        from, m_sounds->count(), [this](int i) { return key(m_sounds->soundNumber(uint(i))); }, text, regExp,
        backward);
}

void QSoundsEditor::find(const QString &text, const QQuickFindOptions &options)
{
    if (!m_sounds)
        return;
    const bool regExp = options.value(QQuickFindOption(0), false);
    const bool backward = options.value(QQuickFindOption(2), false);
    const bool circular = options.value(QQuickFindOption(3), false);
    const QString title = actionText(407, "Find");
    if (regExp && !QRegularExpression(text).isValid()) {
        QUserPrompt::instance()->warning(title, tr("The text \"%1\" is not a valid regular expression.").arg(text));
        return;
    }
    int found = -1;
    if (!text.isEmpty()) {
        found = searchSound(int(m_sounds->current), text, regExp, backward);
        if (found < 0 && circular)
            found = searchSound(backward ? m_sounds->count() : -1, text, regExp, backward);
    }
    if (found < 0) {
        QUserPrompt::instance()->information(title, tr("No sound found!"));
        return;
    }
    definePos(found);
}

void QSoundsEditor::replace(const QString &text, const QString &replacement, const QQuickFindOptions &options,
                            bool all)
{
    if (!m_sounds || text.isEmpty())
        return;
    const bool regExp = options.value(QQuickFindOption(0), false);
    const QRegularExpression re(regExp ? text : QString());
    if (regExp && !re.isValid()) {
        QUserPrompt::instance()->warning(actionText(407, "Find"),
                                         tr("The text \"%1\" is not a valid regular expression.").arg(text));
        return;
    }
    NumberTarget target;
    if (!parseNumberTarget(replacement, target))
        return;
    const auto matches = [&](int i) {
        const QString l = key(m_sounds->soundNumber(uint(i)));
        return regExp ? re.match(l).hasMatch() : l == text;
    };
    const auto apply = [&](int i) {
        const QSubItem n = m_sounds->soundNumber(uint(i));
        m_sounds->setSoundNumber(uint(i), QSubItem(target.hasGroup ? target.group : n.group,
                                                    target.hasIndex ? target.index : n.index));
    };
    if (all) {
        for (int i = 0; i < m_sounds->count(); ++i) {
            if (matches(i))
                apply(i);
        }
        selPosChanged(int(m_sounds->current));
        return;
    }
    if (hasCurrent() && matches(int(m_sounds->current)))
        apply(int(m_sounds->current));
    selPosChanged(int(m_sounds->current));
    find(text, options);
}
