#include "palettes/qpaletteseditor.h"

#include "actions/qactionmanager.h"
#include "canvas/qsprrender.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "framework/qinterfacecontrol.h"
#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"
#include "paleditor/paleditor.h"
#include "palettes/addpal.h"
#include "palettes/apppaldlg.h"
#include "palettes/paldlg.h"
#include "palettes/remapdlg.h"
#include "items/saveitem.h"
#include "qproject.h"
#include "shell/qinterface.h"
#include "sprites/qremapmodel.h"
#include "sprites/qsprites.h"
#include "sprites/qspriteseditor.h"
#include "workspace/qanimspriteworkspace.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScrollBar>

#include <algorithm>
#include <iterator>

namespace {

const int numberRange[] = {0, 65535};

// Shares a palette when asked whether to (the mode of the engine's SFF
// palettes: a new palette never joins an equal one).
constexpr QSpritePaletteShareMode newPalette = NewPalette;

QInterface *controller()
{
    return QInterface::instance();
}

// The sprite canvas of the graphic workspace; null when the program has none.
QSprRender *spriteCanvas()
{
    QInterface *shell = controller();
    auto *workspace = shell ? qobject_cast<QAnimSpriteWorkspace *>(shell->workspace(1)) : nullptr;
    return workspace ? workspace->renderer() : nullptr;
}

} // namespace

QPalettesEditor::QPalettesEditor()
{
    QInterface *shell = controller();
    m_actions = shell ? shell->actions() : (m_ownActions = new QActionManager(this));
    m_ownControls = !shell;
    QWidget *parentWindow = window();
    m_remapDialog = new RemapDlg(parentWindow);

    m_menu = new QMenu;
    makeAction({1}, "pal_clear", 117, SLOT(clear()), false, false);
    makeAction({1}, "pal_clear_unused", 118, SLOT(clearUnused()), false, false);
    makeAction({1}, "pal_add", 119, SLOT(add()), false, false);
    makeAction({1}, "pal_delete", 120, SLOT(del()), false, true);
    makeAction({1}, "pal_delete_duplicates", 121, SLOT(delDupl()), false, true);
    makeAction({1}, "pal_open", 122, SLOT(open()), false, true);
    makeAction({1}, "pal_save", 123, SLOT(save()), false, true);
    m_menu->addSeparator();
    makeAction({1}, "pal_switch_count", 124, SLOT(switchCount()), false, true);
    makeAction({1, 2}, "pal_remap", 125, SLOT(remap()), true, true);
    m_menu->addSeparator();
    makeAction({1}, "pal_undo", 126, SLOT(undo()), false, true);
    makeAction({1}, "pal_redo", 127, SLOT(redo()), false, true);
    makeAction({1}, "pal_switch_color", 128, SLOT(switchColor()), false, true);
    m_pickAction = makeAction({1}, "pal_pick_color", 129, SLOT(pickColor(bool)), true, true);
    makeAction({1}, "pal_set_color", 130, SLOT(setColor()), false, true);
    makeAction({1}, "pal_apply_sprite", 131, SLOT(setSprPal()), false, true);
    makeAction({1}, "pal_apply_group", 132, SLOT(setGrpPal()), false, true);
    m_menu->addSeparator();
    makeAction({8}, "pal_advanced", 133, SLOT(advanced()), false, false);

    // The grid is made by the control through this factory.
    QInterfaceControlWidgetBase::setPaletteWidgetFactory([] { return new QPaletteWidget; });
    addControl("pal_sel", new QInterfaceControlWidget(QInterfaceControl::ScrollBar, QInterfaceControl::NoCaption, this,
                                                      SLOT(selPosChanged(int)), SIGNAL(setSelPos(int)), nullptr));
    addControl("pal_sel_lb", new QInterfaceControlWidget(QInterfaceControl::Label, QInterfaceControl::NoCaption, this,
                                                         nullptr, SIGNAL(setPosText(QString)), nullptr));
    addControl("pal_grp_lb", new QInterfaceControlWidget(QInterfaceControl::Label, 134, this, nullptr, nullptr, nullptr));
    addControl("pal_grp", new QInterfaceControlWidget(QInterfaceControl::SpinBox, QInterfaceControl::NoCaption, this,
                                                      SLOT(grpChanged(int)), SIGNAL(setGroup(int)),
                                                      SIGNAL(enabled(bool)), numberRange));
    addControl("pal_num_lb", new QInterfaceControlWidget(QInterfaceControl::Label, 135, this, nullptr, nullptr, nullptr));
    addControl("pal_num", new QInterfaceControlWidget(QInterfaceControl::SpinBox, QInterfaceControl::NoCaption, this,
                                                      SLOT(numChanged(int)), SIGNAL(setNumber(int)),
                                                      SIGNAL(enabled(bool)), numberRange));
    makeAction({1}, "pal_prev_grp", 136, SLOT(prevGrp()), false, true);
    makeAction({1}, "pal_next_grp", 137, SLOT(nextGrp()), false, true);
    addControl("pal_view", new QInterfaceControlWidget(QInterfaceControl::PaletteGrid, QInterfaceControl::NoCaption,
                                                       this, SLOT(changed()), SIGNAL(setColorCount(ushort)), nullptr));
    makeAction({1}, "pal_prev", 138, SLOT(prevPal()), false, true);
    makeAction({1}, "pal_next", 139, SLOT(nextPal()), false, true);
    // The last four are panel buttons only.
    for (const char *name : {"pal_prev_grp", "pal_next_grp", "pal_prev", "pal_next"})
        m_menu->removeAction(action(name));
    if (m_ownActions)
        m_ownActions->retranslate();

    m_paletteView = qobject_cast<QPaletteWidget *>(controlWidget("pal_view"));
    m_paletteView->setMinimumSize(QPaletteWidget::CellSize * 16, QPaletteWidget::CellSize * 16);
    m_paletteView->clearHistory();
    m_viewPalette = m_paletteView->palette();
    connect(m_paletteView, &QPaletteWidget::colorMoved, this, &QPalettesEditor::colorMoved);
    connect(m_paletteView, &QPaletteWidget::colorDblClick, this, &QPalettesEditor::colorDblClicked);
    m_selector = qobject_cast<QScrollBar *>(controlWidget("pal_sel"));
    m_selector->setOrientation(Qt::Horizontal);
    m_selector->setRange(0, 0);

    if (shell) {
        if (QMenuBar *bar = shell->window() ? shell->window()->menuBar() : nullptr) {
            m_menu->setParent(bar, m_menu->windowFlags());
            const QList<QAction *> entries = bar->actions();
            if (entries.size() > 5)
                bar->insertMenu(entries.at(5), m_menu);
            else
                bar->addMenu(m_menu);
        }
    }
    m_menu->menuAction()->setVisible(false);
    m_menu->setTitle(m_actions->unit().actionText(116));
    emit enabled(false);
}

QPalettesEditor::~QPalettesEditor()
{
    if (m_ownControls) {
        for (auto &control : m_controls)
            delete control.second;
    }
    if (m_menu && !m_menu->parent())
        delete m_menu;
    delete m_remapDialog.data();
}

QAction *QPalettesEditor::makeAction(const QList<int> &scopes, const char *name, uint id, const char *slot,
                                     bool checkable, bool needsPalette)
{
    QAction *a = m_actions->createAction(scopes, QString::fromLatin1(name), id, checkable, this, slot,
                                         needsPalette ? SIGNAL(enabled(bool)) : nullptr);
    a->setObjectName(QString::fromLatin1(name));
    m_menu->addAction(a);
    m_created.append(a);
    if (QInterface *shell = controller())
        shell->registerControl(a->objectName(), new QInterfaceControlAction(a));
    else
        m_controls.append({a->objectName(), new QInterfaceControlAction(a)});
    return a;
}

void QPalettesEditor::addControl(const char *name, QInterfaceControl *control)
{
    m_controls.append({QString::fromLatin1(name), control});
    if (QInterface *shell = controller())
        shell->registerControl(QString::fromLatin1(name), control);
}

QAction *QPalettesEditor::action(const char *name) const
{
    for (QAction *a : m_created) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

QWidget *QPalettesEditor::controlWidget(const char *name) const
{
    for (const auto &control : m_controls) {
        if (control.first == QLatin1String(name))
            return control.second->widget(0);
    }
    return nullptr;
}

QWidget *QPalettesEditor::window() const
{
    QInterface *shell = controller();
    return shell ? shell->window() : nullptr;
}

void QPalettesEditor::retranslate(QTranslationUnit &unit)
{
    if (m_menu)
        m_menu->setTitle(unit.actionText(116));
    if (m_ownControls) {
        for (auto &control : m_controls)
            control.second->retranslate(unit);
    }
}

int QPalettesEditor::position() const
{
    return m_sprites ? int(m_sprites->currentPalette()) : 0;
}

bool QPalettesEditor::validPosition() const
{
    return m_sprites && position() < int(m_sprites->paletteCount());
}

void QPalettesEditor::makeSpritesCurrent()
{
    QInterface *shell = controller();
    if (shell && shell->currentEditorIndex() != 1)
        shell->setCurrentEditor(1);
}

QString QPalettesEditor::projectFolder() const
{
    return m_project ? m_project->pathSetting(QStringLiteral("proj_path")) : QString();
}

QString QPalettesEditor::paletteFilter() const
{
    return m_actions->unit().actionText(405) + QStringLiteral(" (*.act *.pcx *.png *.bmp *.pal *.aco *.ase *.txt);;")
        + QStringLiteral("Adobe Color Table (*.act);;Personal Computer eXchange (*.pcx);;Portable Network Graphic "
                         "(*.png);;Bitmap (*.bmp);;RIFF / Jasc Palette (*.pal);;Adobe Color Swatch (*.aco);;Adobe "
                         "Swatch Exchange (*.ase);;Corel Painter Swatches (*.txt)");
}

void QPalettesEditor::warn(const QString &title, const QString &text)
{
    QUserPrompt::instance()->warning(title, text);
}

// ---------------------------------------------------------------- choices

QStringList QPalettesEditor::askOpenFiles(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileNames(window(), title, folder, filter);
}

QString QPalettesEditor::askOpenFile(const QString &title, const QString &folder, const QString &filter)
{
    return QUserPrompt::instance()->openFileName(title, folder, filter);
}

QString QPalettesEditor::askSaveFile(const QString &title, const QString &folder, const QString &filter)
{
    return QUserPrompt::instance()->saveFileName(title, folder, filter);
}

QColor QPalettesEditor::askColor(const QColor &initial)
{
    return QColorDialog::getColor(initial, window(), tr("Color"), QColorDialog::ShowAlphaChannel);
}

bool QPalettesEditor::askAddOptions(bool showIncrement, bool allowReversed, QAddPaletteOptions &options)
{
    AddPal dialog(window(), showIncrement, allowReversed);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.values();
    return true;
}

bool QPalettesEditor::askRange(int group, QItemRange &range)
{
    SaveItem dialog(window(), group);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    range = dialog.values();
    return true;
}

bool QPalettesEditor::askGroups(QList<int> &groups)
{
    AppPalDlg dialog(window(), m_sprites.data());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    groups = dialog.selectedGroups();
    return true;
}

bool QPalettesEditor::askPaletteChoice(const QSubItem &preset, QPaletteChoice &choice)
{
    PalDlg dialog(window(), preset);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.values();
    return true;
}

void QPalettesEditor::runAdvanced(PalEditor &editor)
{
    editor.exec();
}

// ---------------------------------------------------------------- project and activation

void QPalettesEditor::setProject(QProject *project)
{
    if (m_sprites)
        disconnect(m_sprites->remapModel(), nullptr, this, nullptr);
    m_project = project;
    m_sprites = project ? project->sprites : nullptr;
    m_currentPalette = nullptr;
    if (m_remapDialog)
        m_remapDialog->setModel(m_sprites ? m_sprites->remapModel() : nullptr);
    if (m_sprites)
        connect(m_sprites->remapModel(), &QAbstractItemModel::dataChanged, this, &QPalettesEditor::remapChanged);
    if (m_active)
        refresh();
}

void QPalettesEditor::activate(bool connect)
{
    QInterfaceExtraEditor::activate(connect);
    if (m_menu)
        m_menu->menuAction()->setVisible(true);
    const int count = m_sprites ? int(m_sprites->paletteCount()) : 0;
    emit enabled(position() < count);
    if (connect) {
        if (QSprRender *canvas = spriteCanvas()) {
            QObject::connect(canvas, &QSprRender::colorCaptured, this, &QPalettesEditor::colorCaptured,
                             Qt::UniqueConnection);
            QObject::connect(this, &QPalettesEditor::showPalette, this, &QPalettesEditor::showOnCanvas,
                             Qt::UniqueConnection);
            QObject::connect(this, &QPalettesEditor::pickModeChanged, this,
                             &QPalettesEditor::pickOnCanvas, Qt::UniqueConnection);
        }
        refresh();
        ++m_updating;
        emit setSelPos(position());
        --m_updating;
        selPosChanged(position());
    }
}

void QPalettesEditor::deactivate()
{
    ++m_updating;
    m_pickAction->setChecked(false);
    --m_updating;
    emit pickModeChanged(false);
    if (QSprRender *canvas = spriteCanvas())
        QObject::disconnect(canvas, &QSprRender::colorCaptured, this, &QPalettesEditor::colorCaptured);
    if (m_menu)
        m_menu->menuAction()->setVisible(false);
    QInterfaceExtraEditor::deactivate();
}

void QPalettesEditor::refresh()
{
    const int count = m_sprites ? int(m_sprites->paletteCount()) : 0;
    ++m_updating;
    m_selector->setRange(0, qMax(0, count - 1));
    if (m_sprites && position() >= count)
        m_sprites->setCurrentPalette(uint(qMax(0, count - 1)));
    emit setSelPos(position());
    --m_updating;
    emit enabled(position() < count);
    selPosChanged(position());
}

void QPalettesEditor::selectPalette(int position)
{
    ++m_updating;
    emit setSelPos(position);
    --m_updating;
    selPosChanged(position);
}

void QPalettesEditor::selPosChanged(int p)
{
    if (m_updating > 0)
        return;
    if (m_sprites && p >= 0)
        m_sprites->setCurrentPalette(uint(p));
    const int count = m_sprites ? int(m_sprites->paletteCount()) : 0;
    if (m_sprites && p >= 0 && p < count) {
        m_currentPalette = m_sprites->paletteAt(uint(p));
        ++m_updating;
        emit setPosText(QStringLiteral("%1 / %2").arg(p + 1).arg(count));
        emit setGroup(int(m_currentPalette->itemGroup()));
        emit setNumber(int(m_currentPalette->itemIndex()));
        // Sprites sharing a palette step through here with the same colours:
        // setting them again would repaint the whole grid for nothing.
        const QRGBPal *colours = m_currentPalette->colorData();
        const QRGBPal *shown = m_viewPalette->data();
        if (colours && (!shown || !std::equal(std::begin(colours->entries), std::end(colours->entries), shown->entries)))
            m_viewPalette->setColors(*colours);
        m_paletteView->clearHistory();
        --m_updating;
        emit setColorCount(m_currentPalette->colorCount());
        emit showPalette(p);
    } else {
        m_currentPalette = nullptr;
        ++m_updating;
        emit setPosText(QStringLiteral("0 / 0"));
        emit setGroup(0);
        emit setNumber(0);
        m_viewPalette->gradient(0, QRGB(), 255, QRGB());
        --m_updating;
    }
}

// ---------------------------------------------------------------- writing back

void QPalettesEditor::changed()
{
    if (m_updating > 0 || !m_active || !m_currentPalette)
        return;
    QRGBPal colours;
    m_viewPalette->colors(colours);
    m_currentPalette->setColors(colours, AskToShare);
}

void QPalettesEditor::colorMoved(ushort, ushort)
{
    if (!m_active || !m_currentPalette)
        return;
    QRGBPal colours;
    m_viewPalette->colors(colours);
    // The grid's changed() has written the move already (unless it was
    // ignored); writing the same colours again would leave an undo step
    // that changes nothing.
    const QRGBPal *stored = m_currentPalette->colorData();
    if (!stored || *stored != colours)
        m_currentPalette->setColors(colours, AskToShare);
    emit showPalette(position());
}

void QPalettesEditor::colorCaptured(uchar index)
{
    m_paletteView->selection()[index] = 1;
    m_paletteView->update();
}

void QPalettesEditor::colorDblClicked(ushort)
{
    setColor();
}

// ---------------------------------------------------------------- navigation

void QPalettesEditor::prevPal()
{
    if (position() > 0)
        emit setSelPos(position() - 1);
}

void QPalettesEditor::nextPal()
{
    if (m_sprites && position() + 1 < int(m_sprites->paletteCount()))
        emit setSelPos(position() + 1);
}

void QPalettesEditor::prevGrp()
{
    if (m_currentPalette)
        emit setSelPos(int(m_currentPalette->previousGroupIndex()));
}

void QPalettesEditor::nextGrp()
{
    if (m_currentPalette)
        emit setSelPos(int(m_currentPalette->nextGroupIndex()));
}

void QPalettesEditor::grpChanged(int group)
{
    if (m_updating > 0 || !m_currentPalette)
        return;
    m_currentPalette->setItemGroup(uint(group));
}

void QPalettesEditor::numChanged(int number)
{
    if (m_updating > 0 || !m_currentPalette)
        return;
    m_currentPalette->setItemIndex(uint(number));
}

// ---------------------------------------------------------------- archive commands

void QPalettesEditor::clear()
{
    if (!m_sprites)
        return;
    makeSpritesCurrent();
    m_sprites->clearPalettes();
    refresh();
    emit showPalette(0);
}

void QPalettesEditor::clearUnused()
{
    if (!m_sprites)
        return;
    makeSpritesCurrent();
    m_sprites->removeUnusedPalettes();
    refresh();
    emit showPalette(position());
}

void QPalettesEditor::delDupl()
{
    if (!m_sprites)
        return;
    m_sprites->removeDuplicatePalettes();
    refresh();
    selectPalette(position());
}

void QPalettesEditor::add()
{
    if (!m_sprites)
        return;
    makeSpritesCurrent();
    int at = m_sprites->paletteCount() > 0 ? position() + 1 : 0;
    const QUserPrompt::Button answer = QUserPrompt::instance()->question(
        tr("Add palette"), tr("Do you want to load the palettes from files?"), QUserPrompt::Yes | QUserPrompt::No,
        QUserPrompt::Yes);
    if (answer != QUserPrompt::Yes) {
        QRGBPal transparent;
        std::fill(transparent.begin(), transparent.end(), QRGBA(0, 0, 0, 0));
        m_sprites->insertPalette(uint(at), transparent, newPalette, 0, -1);
        refresh();
        selectPalette(at);
        return;
    }
    QStringList files = askOpenFiles(tr("Add palettes"), projectFolder(), paletteFilter());
    if (files.isEmpty())
        return;
    if (setting(QStringLiteral("sort_file_names")).toBool())
        files.sort();
    const bool ask = setting(QStringLiteral("show_addpalette_dialog")).toBool();
    QAddPaletteOptions options;
    if (ask && !askAddOptions(true, true, options))
        return;
    int index = options.index;
    int last = -1;
    QStringList failed;
    for (const QString &file : files) {
        QRGBPal colours;
        QRGBPalette loader(&colours);
        // A file that is no palette adds nothing rather than a black palette.
        if (!loader.load(file)) {
            failed.append(QDir::toNativeSeparators(file) + QStringLiteral(": ") + loader.errorString());
            continue;
        }
        QSpritePalette *palette = nullptr;
        if (ask) {
            if (options.reversed)
                loader.reverse(nullptr, true);
            palette = m_sprites->insertPalette(uint(at), colours, newPalette, uint(options.group), index);
            index += options.oneIncrement ? 1 : 10;
        } else {
            palette = m_sprites->insertPalette(uint(at), colours, ShareEqual, 0, -1);
        }
        if (palette) {
            last = m_sprites->paletteIndexOf(palette);
            at = last + 1;
        }
    }
    refresh();
    if (last >= 0)
        selectPalette(last);
    if (!failed.isEmpty())
        warn(tr("Add palettes"),
             tr("These files could not be read as palettes and were not added:\n%1").arg(failed.join(QLatin1Char('\n'))));
}

void QPalettesEditor::del()
{
    if (!validPosition())
        return;
    if (setting(QStringLiteral("confirm_delete")).toBool()
        && QUserPrompt::instance()->question(tr("Delete palette"), tr("Do you really want to delete the palette?"),
                                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes)
            != QUserPrompt::Yes)
        return;
    makeSpritesCurrent();
    const int at = position();
    m_sprites->removePalette(uint(at));
    refresh();
    if (at < int(m_sprites->paletteCount()))
        selectPalette(at);
}

void QPalettesEditor::open()
{
    if (!m_currentPalette)
        return;
    const QString file = askOpenFile(m_actions->unit().actionText(326), projectFolder(), paletteFilter());
    if (file.isEmpty())
        return;
    makeSpritesCurrent();
    QRGBPal colours;
    QRGBPalette loader(&colours);
    if (!loader.load(file)) {
        warn(tr("Change palette"), tr("%1 could not be read as a palette; the palette is unchanged.\n%2")
                                       .arg(QDir::toNativeSeparators(file), loader.errorString()));
        return;
    }
    m_sprites->beginMacro();
    m_currentPalette->setColors(colours, AskToShare);
    m_currentPalette->setColorCount(256);
    m_sprites->endMacro();
    selPosChanged(position());
}

void QPalettesEditor::save()
{
    if (!m_currentPalette)
        return;
    QItemRange range;
    if (!askRange(int(m_currentPalette->itemGroup()), range))
        return;
    const QString file = askSaveFile(m_actions->unit().actionText(327), projectFolder(),
                                     QStringLiteral("Adobe Color Table (*.act)"));
    if (file.isEmpty())
        return;
    QStringList failed;
    if (range.mode == CurrentItem) {
        if (!m_currentPalette->toFile(file))
            failed.append(QDir::toNativeSeparators(file));
    } else {
        const QFileInfo chosen(file);
        const QString stem = chosen.absolutePath() + QLatin1Char('/') + chosen.completeBaseName() + QLatin1Char('_');
        const int count = int(m_sprites->paletteCount());
        QProgressDialog progress(tr("Saving palettes..."), tr("Cancel"), 0, count, window());
        progress.setWindowTitle(tr("Saving palettes..."));
        progress.setWindowModality(Qt::ApplicationModal);
        for (int k = 0; k < count && !progress.wasCanceled(); ++k) {
            const QSpritePalette *palette = m_sprites->paletteAt(uint(k));
            if (!range.covers(palette->itemGroup(), palette->itemIndex()))
                continue;
            const QString name = stem
                + QStringLiteral("%1-%2.%3").arg(palette->itemGroup()).arg(palette->itemIndex()).arg(chosen.suffix());
            if (!palette->toFile(name))
                failed.append(QDir::toNativeSeparators(name));
            progress.setValue(k + 1);
        }
    }
    if (!failed.isEmpty())
        warn(tr("Save palettes"), tr("These files could not be written:\n%1").arg(failed.join(QLatin1Char('\n'))));
}

void QPalettesEditor::switchCount()
{
    if (!m_currentPalette)
        return;
    makeSpritesCurrent();
    m_currentPalette->setColorCount(m_currentPalette->colorCount() == 32 ? 256 : 32);
    selPosChanged(position());
}

void QPalettesEditor::remap()
{
    if (!m_remapDialog)
        return;
    m_remapDialog->show();
    m_remapDialog->raise();
}

void QPalettesEditor::remapChanged(const QModelIndex &, const QModelIndex &)
{
    QInterface *shell = controller();
    if (!shell || shell->currentEditorIndex() == 1)
        selPosChanged(position());
    else if (shell->currentEditorIndex() == 2)
        shell->setCurrentEditor(2);
}

void QPalettesEditor::undo()
{
    if (!validPosition())
        return;
    makeSpritesCurrent();
    m_paletteView->undo();
    emit showPalette(position());
}

void QPalettesEditor::redo()
{
    if (!validPosition())
        return;
    makeSpritesCurrent();
    m_paletteView->redo();
    emit showPalette(position());
}

void QPalettesEditor::switchColor()
{
    if (!validPosition())
        return;
    makeSpritesCurrent();
    m_viewPalette->reverse(m_paletteView->selection(), false);
    emit showPalette(position());
}

void QPalettesEditor::pickColor(bool on)
{
    if (m_updating > 0 || !validPosition())
        return;
    makeSpritesCurrent();
    emit pickModeChanged(on);
}

void QPalettesEditor::setColor()
{
    if (!validPosition())
        return;
    makeSpritesCurrent();
    const QColor c = askColor(m_viewPalette->color(m_paletteView->firstSelected()));
    if (!c.isValid())
        return;
    ++m_updating;
    m_viewPalette->fill(m_paletteView->selection(), QRGBA(c));
    --m_updating;
    changed();
    emit showPalette(position());
}

void QPalettesEditor::setSprPal()
{
    if (!m_currentPalette)
        return;
    makeSpritesCurrent();
    QSprite *current = m_sprites->at(m_sprites->currentIndex());
    QItemRange range;
    if (!askRange(current ? int(current->itemGroup()) : 0, range))
        return;
    if (range.mode == CurrentItem) {
        if (current)
            current->setPalette(m_currentPalette);
    } else {
        for (QSprite *sprite : m_sprites->sprites()) {
            if (range.covers(sprite->itemGroup(), sprite->itemIndex()))
                sprite->setPalette(m_currentPalette);
        }
    }
    emit showPalette(position());
}

void QPalettesEditor::setGrpPal()
{
    if (!m_currentPalette)
        return;
    makeSpritesCurrent();
    QList<int> groups;
    if (!askGroups(groups))
        return;
    for (QSprite *sprite : m_sprites->sprites()) {
        if (groups.contains(int(sprite->itemGroup())))
            sprite->setPalette(m_currentPalette);
    }
    emit showPalette(position());
}

void QPalettesEditor::advanced()
{
    if (!m_project)
        return;
    makeSpritesCurrent();
    PalEditor editor(window(), &m_project->paths, m_sprites.data());
    connect(&editor, &PalEditor::setSprite, this, &QPalettesEditor::setSprite);
    connect(&editor, &PalEditor::setPalette, this, &QPalettesEditor::setPalette);
    if (m_sprites) {
        editor.setImgIndex(int(m_sprites->currentIndex()));
        editor.setPalIndex(position());
    }
    runAdvanced(editor);
    if (m_sprites)
        selectPalette(position());
}

void QPalettesEditor::setPalette(QRGBPal *colours)
{
    if (!m_sprites || !colours)
        return;
    QAddPaletteOptions options;
    if (!askAddOptions(false, false, options))
        return;
    const int found = m_sprites->findPalette(0, uint(options.group), uint(options.index));
    if (found >= 0) {
        QSpritePalette *palette = m_sprites->paletteAt(uint(found));
        m_sprites->beginMacro();
        palette->setColors(*colours, AskToShare);
        palette->setColorCount(256);
        m_sprites->endMacro();
    } else {
        m_sprites->addPalette(*colours, newPalette, uint(options.group), options.index);
    }
    refresh();
    selectPalette(position());
}

void QPalettesEditor::setSprite(QImage &image)
{
    if (!m_sprites || image.isNull())
        return;
    // The sprites editor takes the image, so that it and this panel show
    // what the image brought.
    QInterface *shell = controller();
    if (auto *editor = qobject_cast<QSpritesEditor *>(shell ? shell->editor(1) : nullptr);
        editor && editor->sprites() == m_sprites) {
        editor->setSprite(image);
        return;
    }
    // Without it the panel sets the image on the archive's current sprite
    // the way that editor does.
    QSprite *sprite = m_sprites->at(m_sprites->currentIndex());
    if (!sprite)
        return;
    const QSpritePalette *palette = sprite->palette();
    const QSubItem preset = palette ? palette->subItem() : QSubItem();
    if (palette && palette->hasColors() && image.format() == QImage::Format_Indexed8
        && image.colorTable().size() == 256) {
        QRGBPal table;
        QRGBPalette::fromColorTable(image.colorTable(), table);
        if (table == *palette->colorData()) {
            sprite->setImage(image, AskToShare, false, Ignore, preset);
            return;
        }
    }
    QPaletteChoice choice;
    if (askPaletteChoice(preset, choice))
        sprite->setImage(image, AskToShare, choice.reversed, QSpritePaletteMode(choice.paletteMode),
                         QSubItem(quint32(choice.group), quint32(choice.index)));
    else
        sprite->setImage(image, AskToShare, false, OwnPalette, preset);
    refresh();
}

void QPalettesEditor::showOnCanvas(int position)
{
    if (QSprRender *canvas = spriteCanvas()) {
        canvas->setPalette(position);
        canvas->update();
    }
}

void QPalettesEditor::pickOnCanvas(bool on)
{
    if (QSprRender *canvas = spriteCanvas())
        canvas->setPickColor(on);
}
