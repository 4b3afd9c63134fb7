// The commands that move sprites between the archive and image files, sprite
// lists, other open projects and sprite sheets, and the alignment tool.
#include "sprites/qspriteseditor.h"

#include "actions/qactionmanager.h"
#include "common/projectimport.h"
#include "common/shellaccess.h"
#include "core/fileutils.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "framework/qeditorhost.h"
#include "framework/qinterfacecontrol.h"
#include "imaging/qspriteimagerecord.h"
#include "imaging/spritecodecs.h"
#include "items/saveitem.h"
#include "qproject.h"
#include "shell/qprogress.h"
#include "sounds/expdlg.h"
#include "sprites/qspritenumbers.h"
#include "sprites/qsprites.h"
#include "sprites/spralign.h"
#include "sprites/sprimport.h"
#include "spritesheet/sprsheetdlg.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QSaveFile>
#include <QSpinBox>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

namespace {

const QString imageSaveFilter = QStringLiteral(
    "Portable Network Graphic (*.png);;Personal Computer eXchange (*.pcx);;Bitmap (*.bmp)");

// A name typed without a suffix gets the first format of the filter, so the
// image writer knows what to write.
QString withSuffix(const QString &path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".png") : path;
}

// Group and index as the archive's lists print them.
QString number(uint value)
{
    return QString::number(int(value));
}

} // namespace

void QSpritesEditor::createExchangeActions()
{
    QEditorHost *controller = host();
    if (!m_menu || !controller)
        return;
    QActionManager *actions = controller->actions();
    // Placed among the image commands, next to the ones they belong with.
    const auto place = [&](QAction *a, const char *before) {
        QAction *anchor = actions->action(QString::fromLatin1(before));
        if (anchor && m_menu->actions().contains(anchor)) {
            m_menu->removeAction(a);
            m_menu->insertAction(anchor, a);
        }
    };
    place(menuAction("spr_saveimg", 77, SLOT(saveImg()), true), "spr_crop");
    place(menuAction("spr_saveimg_aligned", 78, SLOT(saveImgAlign()), true), "spr_crop");
    place(menuAction("spr_align", 83, SLOT(alignTools()), true), "spr_edit_img");
    m_menu->addSeparator();
    menuAction("spr_export", 86, SLOT(fileExport()), true);
    menuAction("spr_import", 87, SLOT(fileImport()), false);
    menuAction("spr_import_proj", 88, SLOT(projImport()), false);
    menuAction("spr_import_sheet", 89, SLOT(sheetImport()), false);
}

// ---- Image files ----

QString QSpritesEditor::rangeFileName(const QString &chosen, uint group, uint index)
{
    const QFileInfo info(chosen);
    const QString folder = QDir::cleanPath(info.absolutePath());
    const QString name = info.completeBaseName() + QLatin1Char('_')
        + QStringLiteral("%1-%2.%3").arg(number(group), number(index), info.suffix());
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..")
        || name == QLatin1String("."))
        return QString();
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
    if (QFileInfo(path).absolutePath() != folder)
        return QString();
    return path;
}

void QSpritesEditor::saveImg()
{
    askAndSaveImages(77, "Save image...", false);
}

void QSpritesEditor::saveImgAlign()
{
    askAndSaveImages(78, "Save image (aligned)...", true);
}

void QSpritesEditor::askAndSaveImages(uint captionId, const char *fallback, bool aligned)
{
    const QSprite *shown = shownSprite();
    if (!shown)
        return;
    makeCurrent();
    SaveItem range(shellWindow(host()), int(shown->itemGroup()));
    if (range.exec() != QDialog::Accepted)
        return;
    const QString path =
        QUserPrompt::instance()->saveFileName(actionCaption(host(), captionId, fallback), spriteFolder(), imageSaveFilter);
    if (path.isEmpty())
        return;
    saveImages(path, range.values(), aligned);
}

int QSpritesEditor::saveImages(const QString &chosen, const QItemRange &range, bool aligned)
{
    const QSprite *shown = shownSprite();
    if (!shown || chosen.isEmpty())
        return 0;
    const QString path = withSuffix(chosen);
    const QString folder = QFileInfo(path).absolutePath();
    if (m_project)
        setLastPath(m_project->paths, QStringLiteral("spr_path"), folder);
    const QString title = aligned ? actionCaption(host(), 78, "Save image (aligned)...") : actionCaption(host(), 77, "Save image...");

    QPoint maxAxis;
    QPoint maxExtent;
    if (aligned) {
        const bool all = range.mode == AllItems;
        m_sprites->groupBounds(all, all ? 0 : uint(range.group), 0, 65535, maxAxis, maxExtent);
    }
    // The image a sprite writes, taken on this thread (the archive is not
    // shared with the workers).
    const auto imageOf = [&](const QSprite *sprite) {
        return aligned ? sprite->alignedImage(maxAxis, maxExtent) : sprite->image(Remapped);
    };

    int written = 0;
    QStringList failed;
    if (range.mode == CurrentItem) {
        if (saveImageFile(path, imageOf(shown)))
            ++written;
        else
            failed << path;
    } else {
        // Encoding and the careful writes (each one waits until its file is
        // on the disk) run on the worker threads, a bounded batch at a time,
        // so a large range neither waits on the disk file by file nor holds
        // all its images at once. A failed file stops the batch once the
        // files under way are done.
        struct Job
        {
            QString file;
            QString label;
            QImage image;
        };
        // The workers spend most of their time waiting for the disk to take
        // a file, so there are far more of them than processors: the file
        // system serves waits that overlap with one journal commit, and a
        // thousand images then cost little more than their encoding.
        QThreadPool writers;
        writers.setMaxThreadCount(64);
        const int window = writers.maxThreadCount() * 2;
        QList<Job> jobs;
        const uint count = m_sprites->count();
        QProgress progress(shellWindow(host()), true, tr("Saving images..."), nullptr);
        progress.setRange(0, int(count));
        progress.setProgress(0);
        const auto run = [&]() {
            const QList<bool> done = QtConcurrent::blockingMapped<QList<bool>>(&writers, jobs, [](const Job &job) {
                return !job.file.isEmpty() && saveImageFile(job.file, job.image);
            });
            for (int j = 0; j < jobs.size(); ++j) {
                if (done.at(j))
                    ++written;
                else
                    failed << (jobs.at(j).file.isEmpty() ? jobs.at(j).label : jobs.at(j).file);
            }
            jobs.clear();
        };
        for (uint i = 0; i < count; ++i) {
            const QSprite *sprite = m_sprites->at(i);
            if (range.covers(sprite->itemGroup(), sprite->itemIndex())) {
                const QString file = rangeFileName(path, sprite->itemGroup(), sprite->itemIndex());
                const QString label = QStringLiteral("%1_%2-%3").arg(QFileInfo(path).completeBaseName(),
                                                                     number(sprite->itemGroup()),
                                                                     number(sprite->itemIndex()));
                jobs.append({file, label, file.isEmpty() ? QImage() : imageOf(sprite)});
            }
            if (jobs.size() >= window || i + 1 == count) {
                run();
                if (!failed.isEmpty() || !progress.setProgress(int(i) + 1))
                    break;
            }
        }
    }
    if (!failed.isEmpty()) {
        // A batch stops at the first files it cannot write: the rest would
        // most likely fail the same way (a full disk, a locked folder).
        QStringList names;
        for (const QString &f : std::as_const(failed).mid(0, 10))
            names << QDir::toNativeSeparators(f);
        if (failed.size() > 10)
            names << tr("%n more", nullptr, int(failed.size()) - 10);
        QString text = tr("Could not write the image %1.").arg(names.join(QStringLiteral(", ")));
        if (range.mode != CurrentItem)
            text += QLatin1Char('\n') + tr("%n image(s) were written; the saving stopped there.", nullptr, written);
        QUserPrompt::instance()->critical(title, text);
        return written;
    }
    if (!aligned)
        return written;

    const QUserPrompt::Button answer = QUserPrompt::instance()->question(
        tr("Perfect axis"),
        tr("The axis is X: %1, Y: %2. Do you want to save this information to a file?").arg(maxAxis.x()).arg(
            maxAxis.y()),
        QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No);
    if (answer != QUserPrompt::Yes)
        return written;
    const QString axisPath = QFileInfo(path).path() + QStringLiteral("/axis.txt");
    QSaveFile file(axisPath);
    const QByteArray bytes = QStringLiteral("X axis: %1\r\nY axis: %2").arg(maxAxis.x()).arg(maxAxis.y()).toLatin1();
    QString why;
    if (!file.open(QIODevice::WriteOnly) || !writeWhole(file, bytes) || !commitSaveFile(file, &why)) {
        if (why.isEmpty())
            why = file.errorString();
        file.cancelWriting();
        QUserPrompt::instance()->critical(
            title, tr("Could not write the axis file %1: %2").arg(QDir::toNativeSeparators(axisPath), why));
    }
    return written;
}

// ---- Sprite lists ----

void QSpritesEditor::fileExport()
{
    if (!shownSprite())
        return;
    makeCurrent();
    ExpDlg dialog(shellWindow(host()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QExportChoice choice = dialog.values();
    const QString path = QUserPrompt::instance()->saveFileName(
        actionCaption(host(), 86, "Export..."), spriteFolder(),
        tr("Zandrel Export (*.zde)") + QStringLiteral(";;Elecbyte SprMaker 2 (*.def)"));
    if (path.isEmpty())
        return;
    exportTo(path, choice.all, choice.group);
}

bool QSpritesEditor::exportTo(const QString &path, bool all, int group)
{
    if (!m_sprites || path.isEmpty())
        return false;
    if (m_project)
        setLastPath(m_project->paths, QStringLiteral("spr_path"), QFileInfo(path).absolutePath());
    QProgress progress(shellWindow(host()), true, tr("Exporting sprites..."), nullptr);
    const QMetaObject::Connection c = connect(m_sprites, &QSprites::progress, &progress, &QProgress::onProgress);
    // The archive reports every file it could not write.
    const bool written = all ? m_sprites->exportAll(path) : m_sprites->exportGroup(uint(group), path);
    disconnect(c);
    return written;
}

void QSpritesEditor::fileImport()
{
    if (!m_sprites)
        return;
    const QString path = QUserPrompt::instance()->openFileName(actionCaption(host(), 87, "Import..."), spriteFolder(),
                                                               tr("Zandrel Export (*.zde)"));
    if (path.isEmpty())
        return;
    importList(path);
}

bool QSpritesEditor::importList(const QString &path)
{
    if (!m_sprites || path.isEmpty())
        return false;
    if (m_project)
        setLastPath(m_project->paths, QStringLiteral("spr_path"), QFileInfo(path).absolutePath());
    makeCurrent();
    const uint at = m_sprites->count() > 0 ? m_sprites->currentIndex() + 1 : 0;
    bool read;
    {
        QProgress progress(shellWindow(host()), false, tr("Importing sprites..."), nullptr);
        const QMetaObject::Connection c = connect(m_sprites, &QSprites::progress, &progress, &QProgress::onProgress);
        read = m_sprites->importDef(path, int(at));
        disconnect(c);
    }
    m_sprites->setCurrentIndex(qMin(at, m_sprites->count() > 0 ? m_sprites->count() - 1 : 0));
    refreshList();
    return read;
}

// ---- Other projects ----

void QSpritesEditor::projImport()
{
    if (!m_sprites)
        return;
    if (!anotherProjectOpen(host())) {
        QUserPrompt::instance()->warning(tr("Warning"), tr("You can't import from the destination project!"));
        return;
    }
    makeCurrent();
    sprimport dialog(shellWindow(host()), host());
    if (dialog.exec() != QDialog::Accepted)
        return;
    importFrom(dialog.values());
}

int QSpritesEditor::importFrom(const QSpriteImportSelection &choice)
{
    if (!m_sprites)
        return 0;
    // Only a project that is still open is taken: the pointer came from a list.
    QProject *source = openProject(host(), quint64(quintptr(choice.source)));
    const QSprites *from = source && source != m_project ? source->sprites : nullptr;
    const QString title = actionCaption(host(), 87, "Import...");
    uint at = m_sprites->count() > 0 ? m_sprites->currentIndex() + 1 : 0;
    const uint first = at;
    QStringList skipped;
    if (from && from != m_sprites) {
        bool opened = false;
        const QSpritePaletteMode mode = QSpritePaletteMode(qBound(1u, choice.paletteMode, 3u));
        // A number the archive (or an earlier copy) already has is asked
        // about: the engine shows only the first sprite of a number.
        QUserPrompt::Button remembered = QUserPrompt::NoButton;
        QSpriteNumbers taken(m_sprites);
        for (const QSprite *sprite : from->sprites()) {
            const qint64 group = qint64(sprite->itemGroup());
            const qint64 index = qint64(sprite->itemIndex());
            if (!importTakes(choice, group, index))
                continue;
            const qint64 renumbered = importedGroup(choice, group);
            // An archive stores 16-bit numbers: a group added past 65535
            // would be saved as another, lower one.
            if (renumbered > 65535) {
                skipped << QStringLiteral("%1,%2: %3")
                               .arg(group)
                               .arg(index)
                               .arg(tr("its group would be %1, past 65535").arg(renumbered));
                continue;
            }
            const quint32 newGroup = quint32(renumbered);
            uint newIndex = sprite->itemIndex();
            QString why;
            if (!taken.settle(remembered, newGroup, newIndex, 1, &why)) {
                if (!why.isEmpty())
                    skipped << QStringLiteral("%1,%2: %3").arg(newGroup).arg(newIndex).arg(why);
                continue;
            }
            // Opened at the first copy: an import whose every sprite was left
            // out leaves no step to undo.
            if (!opened) {
                m_sprites->beginMacro();
                opened = true;
            }
            QSprite *copy = m_sprites->insert(at);
            ++at;
            copy->setImage(sprite->image(Default), Share, false, mode, choice.palette);
            copy->setInfo(QSubItem(newGroup, newIndex), sprite->offset(), copy->palette(), sprite->flags());
            taken.insert(newGroup, newIndex);
        }
        if (opened)
            m_sprites->endMacro();
    }
    const int imported = int(at - first);
    if (!skipped.isEmpty())
        QUserPrompt::instance()->warning(
            title, tr("These sprites were not imported:\n%1").arg(skipped.join(QLatin1Char('\n'))));
    if (imported == 0) {
        QUserPrompt::instance()->information(title, tr("No sprite imported!"));
        return 0;
    }
    m_sprites->setCurrentIndex(first);
    refreshList();
    QUserPrompt::instance()->information(title, tr("%n sprite(s) were imported!", nullptr, imported));
    return imported;
}

// ---- Sprite sheets ----

void QSpritesEditor::sheetImport()
{
    if (!m_sprites)
        return;
    makeCurrent();
    SprSheetDlg dialog(shellWindow(host()), host());
    if (const QSprite *shown = shownSprite())
        dialog.groupBox()->setValue(int(shown->itemGroup()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    addSheetRegions(dialog.image(), dialog.regions(), dialog.group(), dialog.firstIndex());
}

int QSpritesEditor::addSheetRegions(const QImage &sheet, const QList<QRect> &regions, int group, int index)
{
    if (!m_sprites || sheet.isNull() || regions.isEmpty())
        return 0;
    makeCurrent();
    uint at = m_sprites->count() > 0 ? m_sprites->currentIndex() + 1 : 0;
    const uint first = at;
    const uint g = uint(qBound(0, group, 65535));
    uint next = uint(qBound(0, index, 65535));
    m_sprites->beginMacro();
    for (const QRect &region : regions) {
        const QRect r = region & sheet.rect();
        if (r.isEmpty())
            continue;
        while (next <= 65535 && m_sprites->find(0, g, next) >= 0)
            ++next;
        if (next > 65535)
            break;
        const QImage piece = sheet.copy(r);
        QSprite *sprite = m_sprites->insert(at);
        ++at;
        sprite->setImage(piece, Share, false, OwnPalette, QSubItem(1, 1));
        // Figures stand on the bottom edge of their box.
        sprite->setInfo(QSubItem(g, next), QPoint(r.width() / 2, r.height()), sprite->palette(), 0);
        ++next;
    }
    m_sprites->endMacro();
    const int added = int(at - first);
    if (added > 0)
        m_sprites->setCurrentIndex(first);
    refreshList();
    return added;
}

// ---- Alignment ----

void QSpritesEditor::alignTools()
{
    if (!m_sprites)
        return;
    makeCurrent();
    SprAlign dialog(shellWindow(host()), m_sprites);
    connect(&dialog, &SprAlign::update, this, &QSpritesEditor::updateSel);
    dialog.exec();
}
