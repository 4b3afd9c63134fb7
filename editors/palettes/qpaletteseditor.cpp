#include "palettes/qpaletteseditor.h"
#include "palettes/qpaletteseditor_p.h"

#include "actions/qactionmanager.h"
#include "canvas/qsprrender.h"
#include "common/qfieldedits.h"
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
#include "framework/qeditorhost.h"
#include "sprites/qremapmodel.h"
#include "sprites/qsprites.h"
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

using QPalettesEditorParts::spriteCanvas;

namespace {

const int numberRange[] = {0, 65535};

} // namespace

QSprRender *QPalettesEditorParts::spriteCanvas(QEditorHost *shell)
{
    auto *workspace = shell ? qobject_cast<QAnimSpriteWorkspace *>(shell->workspace(1)) : nullptr;
    return workspace ? workspace->renderer() : nullptr;
}

QPalettesEditor::QPalettesEditor(QEditorHost *host)
    : QInterfaceExtraEditor(host)
{
    QEditorHost *shell = host;
    m_actions = shell ? shell->actions() : (m_ownActions = new QActionManager(this));
    m_ownControls = !shell;
    m_fieldEdits = new QFieldEdits(this);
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
    m_menu->setTitle(m_actions->unit().actionMenuText(116));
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
    if (QEditorHost *shell = host())
        shell->registerControl(a->objectName(), new QInterfaceControlAction(a));
    else
        m_controls.append({a->objectName(), new QInterfaceControlAction(a)});
    return a;
}

void QPalettesEditor::addControl(const char *name, QInterfaceControl *control)
{
    m_controls.append({QString::fromLatin1(name), control});
    if (QEditorHost *shell = host())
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
    QEditorHost *shell = host();
    return shell ? shell->window() : nullptr;
}

void QPalettesEditor::retranslate(QTranslationUnit &unit)
{
    if (m_menu)
        m_menu->setTitle(unit.actionMenuText(116));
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
    QEditorHost *shell = host();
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
    if (m_sprites) {
        disconnect(m_sprites->remapModel(), nullptr, this, nullptr);
        disconnect(m_sprites, &QSprites::changed, this, nullptr);
    }
    m_project = project;
    m_sprites = project ? project->sprites : nullptr;
    m_currentPalette = nullptr;
    if (m_remapDialog)
        m_remapDialog->setModel(m_sprites ? m_sprites->remapModel() : nullptr);
    if (m_sprites) {
        connect(m_sprites->remapModel(), &QAbstractItemModel::dataChanged, this, &QPalettesEditor::remapChanged);
        // A save as SFF 1.01 or a script adds and removes palettes without
        // this panel: the count it shows follows the archive's once an edit
        // is whole (changed() comes after it, never in the middle of one).
        connect(m_sprites, &QSprites::changed, this, [this]() {
            if (m_active && m_sprites && int(m_sprites->paletteCount()) != m_listedCount)
                refresh();
        });
    }
    if (m_active)
        refresh();
}

void QPalettesEditor::activate(bool connect)
{
    QInterfaceExtraEditor::activate(connect);
    // Without connect the panel only takes a new project and stays hidden.
    if (m_menu && connect)
        m_menu->menuAction()->setVisible(true);
    const int count = m_sprites ? int(m_sprites->paletteCount()) : 0;
    emit enabled(position() < count);
    if (connect) {
        if (QSprRender *canvas = spriteCanvas(host())) {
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
    if (QSprRender *canvas = spriteCanvas(host()))
        QObject::disconnect(canvas, &QSprRender::colorCaptured, this, &QPalettesEditor::colorCaptured);
    if (m_menu)
        m_menu->menuAction()->setVisible(false);
    QInterfaceExtraEditor::deactivate();
}

void QPalettesEditor::refresh()
{
    const int count = m_sprites ? int(m_sprites->paletteCount()) : 0;
    m_listedCount = count;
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
    const QSprites::JoinEdits join(m_sprites, m_fieldEdits->editOf(sender(), m_currentPalette));
    m_currentPalette->setItemGroup(uint(group));
}

void QPalettesEditor::numChanged(int number)
{
    if (m_updating > 0 || !m_currentPalette)
        return;
    const QSprites::JoinEdits join(m_sprites, m_fieldEdits->editOf(sender(), m_currentPalette));
    m_currentPalette->setItemIndex(uint(number));
}
