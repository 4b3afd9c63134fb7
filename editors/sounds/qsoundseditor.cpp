#include "sounds/qsoundseditor.h"

#include "actions/qactionmanager.h"
#include "actions/qtranslationunit.h"
#include "canvas/qsprrender.h"
#include "common/editormenu.h"
#include "common/qeditorcontrols.h"
#include "common/shellaccess.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "framework/qeditorhost.h"
#include "framework/qinterfacecontrol.h"
#include "framework/qinterfaceextraeditor.h"
#include "qproject.h"
#include "shell/qprogress.h"
#include "sounds/qsounds.h"
#include "sprites/qsprites.h"
#include "workspace/qanimspriteworkspace.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

const int spinRange[2] = {0, 65535};

} // namespace

QSoundsEditor::QSoundsEditor(QEditorHost *host) : QListEditor(host, {5, "editor_snd", "sounds", 5, 2, 221})
{
    createMenu();
    createControls();
}

QSoundsEditor::~QSoundsEditor() = default;

QString QSoundsEditor::actionText(uint id, const char *fallback) const
{
    QEditorHost *controller = host();
    const QString text = controller ? controller->actions()->unit().actionText(id) : QString();
    return text.isEmpty() ? tr(fallback) : text;
}

void QSoundsEditor::createMenu()
{
    m_menu = insertEditorMenu(host());
    if (!m_menu)
        return;
    menuAction("snd_new", 222, SLOT(clear()), false);
    menuAction("snd_open", 223, SLOT(open()), false);
    menuAction("snd_save", 224, SLOT(save()), false);
    menuAction("snd_saveas", 225, SLOT(saveAs()), false);
    m_menu->addSeparator();
    menuAction("snd_add", 226, SLOT(add()), false);
    menuAction("snd_delete", 227, SLOT(del()), true);
    menuAction("snd_openwav", 228, SLOT(openWav()), true);
    menuAction("snd_savewav", 229, SLOT(saveWav()), true);
    menuAction("snd_duplicate", 230, SLOT(duplicate()), true);
    menuAction("snd_delete_grp", 231, SLOT(delGroup()), true);
    menuAction("snd_rename_grp", 232, SLOT(renameGroup()), true);
    m_playAction = menuAction("snd_play", 233, SLOT(play(bool)), true, true);
    m_loopAction = menuAction("snd_play_loop", 234, SLOT(playLoop(bool)), true, true);
    m_stopAction = menuAction("snd_stop", 235, SLOT(stop(bool)), true, true);
    m_menu->addSeparator();
    menuAction("snd_export", 236, SLOT(fileExport()), true);
    menuAction("snd_import", 237, SLOT(fileImport()), false);
    menuAction("snd_import_proj", 238, SLOT(projImport()), false);
    QTranslationUnit unit;
    retranslate(unit);
}

QAction *QSoundsEditor::menuAction(const char *name, uint id, const char *slot, bool needsSound, bool checkable)
{
    return QEditorControls(host(), this, m_info.index, m_menu)
        .menuAction(name, id, slot, needsSound ? SIGNAL(enabled(bool)) : nullptr, checkable);
}

void QSoundsEditor::createControls()
{
    QEditorHost *controller = host();
    if (!controller)
        return;
    QEditorControls controls(host(), this, m_info.index);
    const char *sound = SIGNAL(enabled(bool));
    using C = QInterfaceControl;
    controls.widget("snd_sel", C::ScrollBar, C::NoCaption, SLOT(selPosChanged(int)), SIGNAL(setSelPos(int)), nullptr);
    controls.widget("snd_sel_lb", C::Label, C::NoCaption, nullptr, SIGNAL(setPosText(QString)), nullptr);
    controls.widget("snd_grp_lb", C::Label, 239, nullptr, nullptr, nullptr);
    controls.widget("snd_grp", C::SpinBox, C::NoCaption, SLOT(grpChanged(int)), SIGNAL(setGroup(int)), sound,
                    spinRange);
    controls.widget("snd_num_lb", C::Label, 240, nullptr, nullptr, nullptr);
    controls.widget("snd_num", C::SpinBox, C::NoCaption, SLOT(numChanged(int)), SIGNAL(setNumber(int)), sound,
                    spinRange);
    controls.action("snd_prev_grp", 241, SLOT(prevGrp()), sound);
    controls.action("snd_next_grp", 242, SLOT(nextGrp()), sound);
    controls.widget("snd_info_lb", C::Label, C::NoCaption, nullptr, SIGNAL(setInfoText(QString)), nullptr);
    controls.action("snd_prev", 243, SLOT(prevSnd()), sound);
    controls.action("snd_next", 244, SLOT(nextSnd()), sound);
    controls.widenSelectors({"snd_sel"}, 2);
    controls.widenLabels({"snd_sel_lb", "snd_info_lb"});
    // The information is four lines, all of which must stay readable.
    if (QWidget *label = controller->controlWidget(QStringLiteral("snd_info_lb")))
        label->setMinimumHeight(label->fontMetrics().lineSpacing() * 4 + 4);
}

bool QSoundsEditor::isModified() const
{
    return m_sounds && m_sounds->isModified();
}

void QSoundsEditor::setProject(QProject *project)
{
    if (m_active)
        connectArchive(false);
    m_project = project;
    m_sounds = project ? project->sounds : nullptr;
    if (m_active)
        connectArchive(true);
}

void QSoundsEditor::connectArchive(bool on)
{
    dropConnections();
    if (!on)
        return;
    QEditorHost *controller = host();
    if (m_sounds) {
        if (controller) {
            m_connections << connect(m_sounds, &QSounds::changed, this, [controller] { controller->updateEditorName(); });
            // Said in the status bar: a machine without audio is no error to stop for.
            m_connections << connect(m_sounds, &QSounds::playbackUnavailable, this,
                                     [controller](const QString &message) { controller->setStatusText(0, message); });
        }
        m_connections << connect(m_sounds, &QSounds::stopped, this, &QSoundsEditor::forceStop);
    }
    QEditorControls::connectOrganizer(host(), this, m_connections);
}

bool QSoundsEditor::hasCurrent() const
{
    return m_sounds && m_sounds->current < uint(m_sounds->count());
}

void QSoundsEditor::activate(bool connect)
{
    QInterfaceEditor::activate(connect);
    emit enabled(hasCurrent());
    if (!connect)
        return;
    QEditorHost *controller = host();
    if (controller) {
        for (int i = 0; i < 3; ++i)
            controller->setStatusText(i, QString());
    }
    connectArchive(true);
    if (QEditorHost *shell = host())
        shell->setCurrentExtraEditor(setting(QStringLiteral("show_organizer")).toBool() ? 0 : 4);
    if (m_renderer) {
        m_renderer->setContentHidden(true);
        m_renderer->setLocked(false);
        m_renderer->setMode(0);
        m_renderer->setSprites(m_project ? m_project->sprites : nullptr);
        const int portrait = m_project && m_project->sprites ? m_project->sprites->find(0, 9000, 1) : -1;
        m_renderer->setOnionSkin(false, 0, 100);
        m_renderer->setSprite(portrait < 0 ? uint(-1) : uint(portrait));
        m_renderer->setContentHidden(false);
        m_renderer->update();
        // The portrait is a backdrop here: nothing on it may be moved.
        m_renderer->setLocked(true);
    }
    refreshList();
}

void QSoundsEditor::deactivate()
{
    QInterfaceEditor::deactivate();
    connectArchive(false);
    if (m_renderer)
        m_renderer->setLocked(false);
}

void QSoundsEditor::navigateTo(int, int position, int)
{
    definePos(position);
}

QOrganizableObject *QSoundsEditor::orgObject(bool)
{
    return m_sounds;
}

void QSoundsEditor::orgChanged(bool)
{
    if (!m_sounds)
        return;
    definePos(m_sounds->find(0, int(m_shownNumber.group), int(m_shownNumber.index)));
}

// ---- Texts ----

QString QSoundsEditor::infoText(const QSoundInfo *info)
{
    if (!info)
        return tr("Channels: ---\nSample rate: ---\nBits per sample: ---\nDuration: ---");
    return tr("Channels: %1 (%2)\nSample rate: %3 Hz\nBits per sample: %4 bits\nDuration: %5 seconds")
        .arg(info->channels)
        .arg(info->channels <= 1 ? tr("Mono") : tr("Stereo"))
        .arg(info->sampleRate)
        .arg(info->bitsPerSample)
        .arg(double(info->duration), 0, 'g', 6);
}

// ---- The list ----

void QSoundsEditor::refreshList()
{
    const int count = m_sounds ? m_sounds->count() : 0;
    ++m_updating;
    QEditorControls::setSelectorRange(host(), QStringLiteral("snd_sel"), count);
    if (m_sounds && m_sounds->current >= uint(count))
        m_sounds->current = count > 1 ? uint(count - 1) : 0;
    emit setSelPos(m_sounds ? int(m_sounds->current) : 0);
    --m_updating;
    emit enabled(hasCurrent());
    selPosChanged(m_sounds ? int(m_sounds->current) : 0);
    QEditorControls::refreshOrganizer(host());
}

void QSoundsEditor::selPosChanged(int position)
{
    if (m_updating > 0 || !m_sounds)
        return;
    makeCurrent();
    m_sounds->current = uint(qMax(0, position));
    if (position < 0 || position >= m_sounds->count()) {
        // Not guarded: the spin boxes report 0 back, which changes no sound.
        emit setPosText(positionText(0, 0));
        emit setGroup(0);
        emit setNumber(0);
        emit setInfoText(infoText(nullptr));
        return;
    }
    m_shownNumber = m_sounds->soundNumber(uint(position));
    m_shownInfo = m_sounds->soundInfo(uint(position));
    ++m_updating;
    emit setPosText(positionText(uint(position), uint(m_sounds->count())));
    emit setGroup(int(m_shownNumber.group));
    emit setNumber(int(m_shownNumber.index));
    --m_updating;
    emit setInfoText(infoText(&m_shownInfo));
}

void QSoundsEditor::definePos(int position)
{
    if (!m_sounds || position < 0 || position >= m_sounds->count())
        return;
    const uint before = m_sounds->current;
    emit setSelPos(position);
    // The selector reports no unchanged value (and there may be no selector).
    if (uint(position) == before || m_sounds->current != uint(position))
        selPosChanged(position);
}

void QSoundsEditor::prevSnd()
{
    if (hasCurrent() && m_sounds->current > 0)
        definePos(int(m_sounds->current) - 1);
}

void QSoundsEditor::nextSnd()
{
    if (hasCurrent() && int(m_sounds->current) + 1 < m_sounds->count())
        definePos(int(m_sounds->current) + 1);
}

void QSoundsEditor::prevGrp()
{
    if (!hasCurrent())
        return;
    makeCurrent();
    definePos(m_sounds->previousGroupIndex(m_sounds->current));
}

void QSoundsEditor::nextGrp()
{
    if (!hasCurrent())
        return;
    makeCurrent();
    definePos(m_sounds->nextGroupIndex(m_sounds->current));
}

void QSoundsEditor::grpChanged(int group)
{
    if (m_updating > 0 || !m_active || !m_sounds)
        return;
    m_shownNumber.group = quint32(group);
    if (hasCurrent())
        m_sounds->setSoundNumber(m_sounds->current, m_shownNumber);
}

void QSoundsEditor::numChanged(int number)
{
    if (m_updating > 0 || !m_active || !m_sounds)
        return;
    m_shownNumber.index = quint32(number);
    if (hasCurrent())
        m_sounds->setSoundNumber(m_sounds->current, m_shownNumber);
}

// ---- Playback ----

void QSoundsEditor::checkOnly(QAction *action)
{
    ++m_updating;
    for (QAction *a : {m_playAction, m_loopAction, m_stopAction}) {
        if (a)
            a->setChecked(a == action);
    }
    --m_updating;
}

void QSoundsEditor::play(bool)
{
    if (m_updating > 0 || !m_sounds)
        return;
    makeCurrent();
    checkOnly(m_playAction);
    m_sounds->play(m_sounds->current, false);
}

void QSoundsEditor::playLoop(bool)
{
    if (m_updating > 0 || !m_sounds)
        return;
    makeCurrent();
    checkOnly(m_loopAction);
    m_sounds->play(m_sounds->current, true);
}

void QSoundsEditor::stop(bool)
{
    if (m_updating > 0)
        return;
    checkOnly(m_stopAction);
    if (m_sounds)
        m_sounds->stop();
}

void QSoundsEditor::forceStop()
{
    if (m_stopAction && m_stopAction->isChecked())
        return;
    checkOnly(m_stopAction);
    if (m_sounds)
        m_sounds->stop();
}

// ---- The archive's file ----

void QSoundsEditor::clear()
{
    if (!m_sounds || !m_sounds->confirmDiscard())
        return;
    makeCurrent();
    m_sounds->clear();
    refreshList();
}

void QSoundsEditor::open()
{
    if (!m_sounds || !m_sounds->confirmDiscard())
        return;
    const QString path = QUserPrompt::instance()->openFileName(
        actionText(223, "Open"), m_project ? m_project->pathSetting(QStringLiteral("proj_path")) : QString(),
        tr("Sounds (*.snd)"));
    if (path.isEmpty())
        return;
    makeCurrent();
    QProgress progress(shellWindow(host()), true, tr("Loading sounds..."), nullptr);
    bool cancelled = false;
    const QMetaObject::Connection shown = connect(m_sounds, &QSounds::progress, &progress, &QProgress::onProgress);
    // Runs after the progress window has had its say.
    const QMetaObject::Connection heard = connect(m_sounds, &QSounds::progress, this,
                                                  [&cancelled](uint, uint, bool &goOn) { cancelled |= !goOn; });
    const bool read = m_sounds->fromFile(path, false);
    disconnect(shown);
    disconnect(heard);
    // A file that is not an archive leaves the archive and its file as they were.
    if (!read && !cancelled)
        QUserPrompt::instance()->warning(
            actionText(223, "Open"), tr("%1 could not be read as a sound archive.").arg(QDir::toNativeSeparators(path)));
    m_sounds->current = 0;
    refreshList();
}

namespace {

QString notSaved(const QString &path, const QString &reason)
{
    const QString text = QSoundsEditor::tr("The sounds could not be saved to %1.").arg(QDir::toNativeSeparators(path));
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

} // namespace

void QSoundsEditor::save()
{
    if (!m_sounds)
        return;
    // Not into a file the DEF's line no longer names without asking.
    QString path = m_sounds->fileName();
    bool reloaded = false;
    const bool settled = !m_project || m_project->settlePartLine(m_sounds, &path, &reloaded);
    if (reloaded)
        refreshList();
    if (!settled || reloaded)
        return;
    if (path != m_sounds->fileName()) {
        // The name the DEF gives, no file there yet.
        if (!m_sounds->canSave(0))
            return;
        makeCurrent();
        if (!m_sounds->toFile(path))
            QUserPrompt::instance()->critical(actionText(224, "Save"), notSaved(path, m_sounds->writeError()));
        selPosChanged(int(m_sounds->current));
        return;
    }
    if (!m_sounds->fileName().isEmpty() && QFileInfo(m_sounds->fileName()).isFile()) {
        if (!m_sounds->canSave(0))
            return;
        makeCurrent();
        QProgress progress(shellWindow(host()), false, tr("Saving sounds..."), nullptr);
        connect(m_sounds, &QSounds::progress, &progress, &QProgress::onProgress);
        if (!m_sounds->save())
            QUserPrompt::instance()->critical(actionText(224, "Save"),
                                              notSaved(m_sounds->fileName(), m_sounds->writeError()));
        disconnect(m_sounds, &QSounds::progress, &progress, nullptr);
        selPosChanged(int(m_sounds->current));
        return;
    }
    saveAs();
}

void QSoundsEditor::saveAs()
{
    if (!m_sounds || !m_sounds->canSave(0))
        return;
    makeCurrent();
    const QString path = QUserPrompt::instance()->saveFileName(
        actionText(224, "Save"), m_project ? m_project->proposedSavePath(FileSND) : QString(), tr("Sounds (*.snd)"));
    if (path.isEmpty())
        return;
    QProgress progress(shellWindow(host()), false, tr("Saving sounds..."), nullptr);
    connect(m_sounds, &QSounds::progress, &progress, &QProgress::onProgress);
    if (!m_sounds->toFile(path, false))
        QUserPrompt::instance()->critical(actionText(224, "Save"), notSaved(path, m_sounds->writeError()));
    disconnect(m_sounds, &QSounds::progress, &progress, nullptr);
    selPosChanged(int(m_sounds->current));
}

void QSoundsEditor::undo()
{
    if (!m_sounds)
        return;
    m_sounds->undo();
    refreshList();
}

void QSoundsEditor::redo()
{
    if (!m_sounds)
        return;
    m_sounds->redo();
    refreshList();
}
