// The window, its actions and panels, and how pictures enter and leave it.

#include "window/imgedit.h"
#include "window/imgedit_p.h"

#include "actions/qactionmanager.h"
#include "appearance/qiconsetmanager.h"
#include "canvas/qrenderwidget.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "dialogs/imginfodlg.h"
#include "document/qimagecanvas.h"
#include "document/qimagelayer.h"
#include "document/qimagelayers.h"
#include "filters/imagealloc.h"
#include "imaging/qoctreequantizer.h"
#include "imaging/qrgbpalette.h"
#include "imaging/spritecodecs.h"
#include "palette/qpalettewidget.h"
#include "qproject.h"
#include "sprites/addsom.h"
#include "sprites/qsprite.h"
#include "sprites/qspritepalette.h"
#include "sprites/qsprites.h"
#include "tools/qimagetool.h"
#include "window/imgeditcolor.h"
#include "window/imgeditpalette.h"
#include "window/qimagerender.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListView>
#include <QRegularExpression>
#include <QMenuBar>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolBar>

#include <cstring>

using ImgEditParts::spriteName;

namespace {

// The order is that of the rows in the blending box; blendMode() and blendPosition() convert by
// row number. The loops in buildForm() and retranslate() count to 13, so a new mode has to change
// all of these together.
const char *const blendNames[] = {"Normal",     "Add",        "Multiply",    "Screen",     "Overlay",
                                  "Darken",     "Lighten",    "Color Dodge", "Color Burn", "Hard Light",
                                  "Soft Light", "Difference", "Exclusion"};

} // namespace

// Gives "Sprite 5, 12" for group 5, item 12. layerNameItem() reads the two numbers back from the
// end of a layer name, so a translation has to keep them last, in this order and with the comma.
QString ImgEditParts::spriteName(const QSprite *s)
{
    return ImgEdit::tr("Sprite %1, %2").arg(s->itemGroup()).arg(s->itemIndex());
}

// The order matters. The palette object needs the grid from the form, the renderer needs the
// palette, and the view needs the renderer. The actions put the swatches and the tools' option
// pages into the tool bar, and retranslate() writes to menus and actions that must exist by then.
ImgEdit::ImgEdit(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    m_actions = new QActionManager(this);
    m_toolGroup = new QActionGroup(this);
    m_toolGroup->setExclusive(true);
    buildForm();
    // Connected after buildForm() has filled the box and set the opacity, because these slots read
    // m_render, which is still null at that time. The two signals below run the other way, from a
    // layer to the controls, and m_layerSignalsOn keeps the directions from feeding each other.
    connect(m_blending, qOverload<int>(&QComboBox::currentIndexChanged), this, &ImgEdit::layerBlending);
    connect(m_opacity, qOverload<int>(&QSpinBox::valueChanged), this, &ImgEdit::layerOpacity);
    connect(this, &ImgEdit::setLayerBlending, m_blending, &QComboBox::setCurrentIndex);
    connect(this, &ImgEdit::setLayerOpacity, m_opacity, &QSpinBox::setValue);

    m_palette = new ImgEditPalette(m_paletteGrid, this);
    m_palette->setBackground(0);
    m_palette->setForeground(255);

    m_render = new QImageRender(m_palette);
    m_view = new QRenderWidget(m_render, centralWidget());
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    centralWidget()->layout()->addWidget(m_view);
    m_layersList->setModel(canvas()->layers());
    // The list view gets its selection model from setModel(), so this connection has to follow it.
    // A later setModel() would bring a new selection model and lose the connection.
    connect(m_layersList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImgEdit::layerChanged);
    QImageLayers *layers = canvas()->layers();
    connect(layers, &QAbstractItemModel::rowsInserted, this, &ImgEdit::syncCurrentLayer);
    connect(layers, &QAbstractItemModel::rowsRemoved, this, &ImgEdit::syncCurrentLayer);
    connect(layers, &QAbstractItemModel::modelReset, this, &ImgEdit::syncCurrentLayer);
    connect(layers, &QImageLayers::changed, this, &ImgEdit::updateLayerMoves);

    buildActions();
    m_render->setSplitView(false);
    // Checking an action from code does not emit the group's triggered(), so toolChanged() does
    // not run. The renderer and the palette are given the first tool by hand.
    m_toolActions[0]->setChecked(true);
    m_render->setTool(0);
    m_palette->setTool(m_render->currentTool());
    connect(canvas(), &QImageCanvas::formatChanged, this, &ImgEdit::fmtChanged);
    connect(m_paletteGrid, &QPaletteWidget::colorMoved, this, &ImgEdit::colourMoved);
    fmtChanged();
    retranslate();
    resize(750, 615);
}

ImgEdit::~ImgEdit()
{
    // The tools and their option pages go before the widgets that show them.
    m_palette->setTool(nullptr);
    // The view was built on m_render and has to be gone before it.
    delete m_view;
    m_view = nullptr;
    delete m_render;
    m_render = nullptr;
}

// Uses m_render without a test, so it may be called only between the renderer's creation in the
// constructor and its deletion in the destructor.
QImageCanvas *ImgEdit::canvas() const
{
    return m_render->canvas();
}

// Creates the widgets without visible text; retranslate() fills in the titles and captions, so a
// change of language needs no rebuild. QMainWindow::saveState() tells tool bars and docks apart by
// their object names, so these have to stay unique.
void ImgEdit::buildForm()
{
    setObjectName(QStringLiteral("ImgEdit"));
    setWindowModality(Qt::WindowModal);
    QWidget *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *horizontal = new QHBoxLayout(central);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->setSpacing(0);
    horizontal->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    QStatusBar *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(status);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setIconSize(QSize(22, 22));
    addToolBar(Qt::LeftToolBarArea, m_toolBar);

    QMenuBar *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menubar"));
    bar->setGeometry(0, 0, 749, 20);
    setMenuBar(bar);
    m_menuFile = bar->addMenu(QString());
    m_menuFile->setObjectName(QStringLiteral("menuFile"));
    m_menuEdit = bar->addMenu(QString());
    m_menuEdit->setObjectName(QStringLiteral("menuEdit"));
    m_menuView = bar->addMenu(QString());
    m_menuView->setObjectName(QStringLiteral("menuView"));
    m_menuSelect = bar->addMenu(QString());
    m_menuSelect->setObjectName(QStringLiteral("menuSelect"));
    m_menuImage = bar->addMenu(QString());
    m_menuImage->setObjectName(QStringLiteral("menuImage"));
    m_menuLayer = bar->addMenu(QString());
    m_menuLayer->setObjectName(QStringLiteral("menuLayer"));
    m_menuPalette = bar->addMenu(QString());
    m_menuPalette->setObjectName(QStringLiteral("menuPalette"));

    m_layerDock = new QDockWidget(this);
    m_layerDock->setObjectName(QStringLiteral("LayerDock"));
    // Without DockWidgetClosable the panel has no close button. The View menu has no command that
    // would bring a closed panel back.
    m_layerDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_layerDock->setMinimumSize(196, 361);
    m_layerDock->setMaximumWidth(196);
    QWidget *layerWid = new QWidget;
    layerWid->setObjectName(QStringLiteral("layerDockWid"));
    layerWid->setFixedWidth(192);
    auto *grid = new QGridLayout(layerWid);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_blending = new QComboBox(layerWid);
    m_blending->setObjectName(QStringLiteral("blending"));
    // The rows are made empty here because retranslate() uses setItemText(), which changes only
    // rows that exist.
    for (int i = 0; i < 13; ++i)
        m_blending->addItem(QString());
    grid->addWidget(m_blending, 0, 0, 1, 3);
    m_opacity = new QSpinBox(layerWid);
    m_opacity->setObjectName(QStringLiteral("opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(100);
    grid->addWidget(m_opacity, 0, 3);
    m_layersList = new QListView(layerWid);
    m_layersList->setObjectName(QStringLiteral("layersList"));
    // Dragging a row moves the layer (one undo step) rather than copying it.
    m_layersList->setDragEnabled(true);
    m_layersList->setDragDropMode(QAbstractItemView::InternalMove);
    m_layersList->setDefaultDropAction(Qt::MoveAction);
    grid->addWidget(m_layersList, 1, 0, 1, 4);
    m_layerDock->setWidget(layerWid);
    addDockWidget(Qt::RightDockWidgetArea, m_layerDock);

    m_palDock = new QDockWidget(this);
    m_palDock->setObjectName(QStringLiteral("palDock"));
    m_palDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_palDock->setFixedSize(196, 214);
    QWidget *palWid = new QWidget;
    palWid->setObjectName(QStringLiteral("palDockWid"));
    palWid->setFixedSize(192, 192);
    m_paletteGrid = new QPaletteWidget(palWid);
    m_paletteGrid->setGeometry(0, 0, 192, 192);
    m_palDock->setWidget(palWid);
    addDockWidget(Qt::RightDockWidgetArea, m_palDock);
}

// The tools pass a null slot, because their group reports the click to toolChanged(). The other
// slots come as SLOT() text, which Qt looks up at run time, so a renamed slot still compiles but
// leaves its menu entry dead.
QAction *ImgEdit::makeAction(const char *name, uint id, const char *slot, bool checkable)
{
    return m_actions->createAction({8}, QString::fromLatin1(name), id, checkable, slot ? this : nullptr, slot);
}

// Asks the action manager first, then the window's direct children. The second step finds the two
// layer move actions, which buildActions() creates without the manager. Null when neither knows
// the name.
QAction *ImgEdit::action(const char *name) const
{
    const QString key = QString::fromLatin1(name);
    if (QAction *act = m_actions->action(key))
        return act;
    return findChild<QAction *>(key, Qt::FindDirectChildrenOnly);
}

void ImgEdit::buildActions()
{
    struct ToolAction
    {
        const char *name;
        uint id;
        int tool;
        const char *keys;
    };
    // `tool` is the renderer's number for the tool and also its place in m_toolActions, so the
    // values must cover 0 to 8 without repeats. The rows stand in tool bar order, which differs:
    // the remap pen, tool 7, comes before the eraser, tool 6.
    static const ToolAction tools[] = {
        {"imgedit_canvasmove", 355, 0, "M"}, {"imgedit_selmove", 356, 1, "V"},     {"imgedit_rectsel", 357, 2, "S"},
        {"imgedit_freesel", 358, 3, "F"},    {"imgedit_picker", 359, 4, "C"},      {"imgedit_pen", 360, 5, "P"},
        {"imgedit_remap_pen", 362, 7, "R"},  {"imgedit_eraser", 361, 6, "E"},      {"imgedit_paintbucket", 363, 8, "B"},
    };
    for (const ToolAction &t : tools) {
        QAction *a = makeAction(t.name, t.id, nullptr, true);
        a->setData(t.tool);
        m_toolGroup->addAction(a);
        m_toolBar->addAction(a);
        m_toolActions[t.tool] = a;
    }
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_palette->foregroundSwatch());
    m_toolBar->addWidget(m_palette->backgroundSwatch());
    m_toolBar->addSeparator();
    QWidget *options = new QWidget;
    options->setLayout(m_render->optionPages());
    m_toolBar->addWidget(options);
    m_render->createTools();
    connect(m_toolGroup, &QActionGroup::triggered, this, &ImgEdit::toolChanged);

    m_menuFile->addAction(makeAction("imgedit_new", 364, SLOT(fileNew())));
    m_menuOpenFrom = m_menuFile->addMenu(QString());
    m_menuOpenFrom->addAction(makeAction("imgedit_open_file", 365, SLOT(fileOpen())));
    m_menuOpenFrom->addAction(makeAction("imgedit_open_prev", 367, SLOT(fileOpenPrev())));
    m_menuOpenFrom->addAction(makeAction("imgedit_open_next", 368, SLOT(fileOpenNext())));
    m_menuOpenFrom->addAction(makeAction("imgedit_open_grp", 366, SLOT(fileOpenGrp())));
    m_menuFile->addAction(makeAction("imgedit_save", 369, SLOT(fileSave())));
    m_menuSaveAs = m_menuFile->addMenu(QString());
    m_menuSaveAs->addAction(makeAction("imgedit_save_file", 370, SLOT(fileSaveAs())));
    m_menuSaveAs->addAction(makeAction("imgedit_save_sprnew", 372, SLOT(fileSaveSprNew())));
    m_menuSaveAs->addAction(makeAction("imgedit_save_sprgrp", 371, SLOT(fileSaveSprGrp())));

    m_menuEdit->addAction(makeAction("imgedit_undo", 373, SLOT(editUndo())));
    m_menuEdit->addAction(makeAction("imgedit_redo", 374, SLOT(editRedo())));
    m_menuEdit->addSeparator();
    m_menuEdit->addAction(makeAction("imgedit_cut", 375, SLOT(editCut())));
    m_menuEdit->addAction(makeAction("imgedit_copy", 376, SLOT(editCopy())));
    m_menuEdit->addAction(makeAction("imgedit_paste", 377, SLOT(editPaste())));

    m_menuView->addAction(makeAction("imgedit_view_original", 378, SLOT(viewOrig(bool)), true));
    m_menuView->addAction(makeAction("imgedit_view_center", 379, SLOT(viewCenter())));
    m_menuView->addSeparator();
    m_menuView->addAction(makeAction("imgedit_zoom_actual", 382, SLOT(viewZoomActual())));
    m_menuView->addAction(makeAction("imgedit_zoom_out", 381, SLOT(viewZoomOut())));
    m_menuView->addAction(makeAction("imgedit_zoom_in", 380, SLOT(viewZoomIn())));

    m_menuSelect->addAction(makeAction("imgedit_select_all", 389, SLOT(selAll())));
    m_menuSelect->addAction(makeAction("imgedit_select_none", 390, SLOT(selNone())));
    m_menuSelect->addAction(makeAction("imgedit_select_invert", 391, SLOT(selInv())));

    m_menuImage->addAction(makeAction("imgedit_image_properties", 383, SLOT(imgProps())));
    m_menuImage->addAction(makeAction("imgedit_image_resize", 384, SLOT(imgSize())));
    m_menuRotation = m_menuImage->addMenu(QString());
    m_menuRotation->addAction(makeAction("imgedit_image_rotate", 385, SLOT(imgRotate())));
    m_menuRotation->addAction(makeAction("imgedit_image_fliph", 386, SLOT(imgFlipH())));
    m_menuRotation->addAction(makeAction("imgedit_image_flipv", 387, SLOT(imgFlipV())));
    m_menuImage->addAction(makeAction("imgedit_image_crop", 388, SLOT(imgCrop())));

    m_menuLayer->addAction(makeAction("imgedit_layer_add", 392, SLOT(layerAdd())));
    m_menuLayer->addAction(makeAction("imgedit_layer_addspr", 393, SLOT(layerAddSpr())));
    m_menuLayer->addAction(makeAction("imgedit_layer_del", 394, SLOT(layerDel())));
    m_menuLayer->addAction(makeAction("imgedit_layer_clone", 395, SLOT(layerClone())));
    // Captions of their own rather than rows of the shared caption table.
    m_layerUp = new QAction(this);
    // The object name takes the place of the manager's key, so that action() can find this entry
    // too.
    m_layerUp->setObjectName(QStringLiteral("imgedit_layer_up"));
    connect(m_layerUp, &QAction::triggered, this, &ImgEdit::layerMoveUp);
    m_menuLayer->addAction(m_layerUp);
    m_layerDown = new QAction(this);
    m_layerDown->setObjectName(QStringLiteral("imgedit_layer_down"));
    connect(m_layerDown, &QAction::triggered, this, &ImgEdit::layerMoveDown);
    m_menuLayer->addAction(m_layerDown);
    m_menuLayer->addSeparator();
    m_menuLayer->addAction(makeAction("imgedit_layer_mergevis", 396, SLOT(layerMergeVis())));
    m_menuLayer->addAction(makeAction("imgedit_layer_mergeall", 397, SLOT(layerMergeAll())));

    m_menuPalette->addAction(makeAction("imgedit_palette_new", 398, SLOT(palNew())));
    m_menuPalette->addAction(makeAction("imgedit_palette_open", 399, SLOT(palOpen())));
    m_menuPalette->addAction(makeAction("imgedit_palette_save", 400, SLOT(palSave())));
    m_menuPalette->addAction(makeAction("imgedit_palette_edit", 401, SLOT(palEdit())));

    // Entries missing here, such as the flips and merges, get no shortcut from this table. The
    // names are looked up through action() below, so the loop has to run after the menus are
    // filled, and each name must match one used above.
    static const struct
    {
        const char *name;
        const char *keys;
    } keys[] = {
        {"imgedit_new", "Ctrl+N"},
        {"imgedit_open_file", "Ctrl+O"},
        {"imgedit_open_prev", "Ctrl+Shift+Left"},
        {"imgedit_open_next", "Ctrl+Shift+Right"},
        {"imgedit_save", "Ctrl+S"},
        {"imgedit_save_file", "Ctrl+Shift+S"},
        {"imgedit_undo", "Ctrl+Z"},
        {"imgedit_redo", "Ctrl+Y"},
        {"imgedit_cut", "Ctrl+X"},
        {"imgedit_copy", "Ctrl+C"},
        {"imgedit_paste", "Ctrl+V"},
        {"imgedit_view_original", "Ctrl+Shift+O"},
        {"imgedit_zoom_actual", "Ctrl+0"},
        {"imgedit_zoom_out", "Ctrl+-"},
        {"imgedit_zoom_in", "Ctrl++"},
        {"imgedit_image_properties", "Ctrl+P"},
        {"imgedit_image_resize", "Ctrl+Shift+R"},
        {"imgedit_image_rotate", "Ctrl+R"},
        {"imgedit_image_crop", "Ctrl+Shift+C"},
        {"imgedit_layer_add", "Ctrl+A"},
        {"imgedit_layer_del", "Ctrl+Del"},
        {"imgedit_layer_clone", "Ctrl+D"},
    };
    for (const ToolAction &t : tools)
        m_actions->setShortcut(m_toolActions[t.tool], QKeySequence(QString::fromLatin1(t.keys)));
    for (const auto &k : keys)
        m_actions->setShortcut(action(k.name), QKeySequence(QString::fromLatin1(k.keys)));
    // The same 8 that makeAction() gives to its actions; the two have to change together.
    m_actions->setScope(8);
}

void ImgEdit::retranslate()
{
    // Setting the blending row below can emit currentIndexChanged(). With the flag still true,
    // layerBlending() would then set the current layer to Normal merely because the texts were
    // written again.
    m_layerSignalsOn = false;
    setWindowTitle(tr("Image editor"));
    m_toolBar->setWindowTitle(tr("Tools"));
    m_menuFile->setTitle(tr("&File"));
    m_menuEdit->setTitle(tr("&Edit"));
    m_menuView->setTitle(tr("&View"));
    m_menuSelect->setTitle(tr("&Select"));
    m_menuImage->setTitle(tr("&Image"));
    m_menuLayer->setTitle(tr("&Layer"));
    m_menuPalette->setTitle(tr("&Palette"));
    m_layerDock->setWindowTitle(tr("Layers"));
    m_palDock->setWindowTitle(tr("Palette"));
    for (int i = 0; i < 13; ++i)
        m_blending->setItemText(i, tr(blendNames[i]));
    m_blending->setCurrentIndex(0);
    m_blending->setToolTip(tr("Blend mode"));
    m_blending->setStatusTip(tr("Set the blending mode for all selected layers"));
    m_opacity->setToolTip(tr("Opacity"));
    m_opacity->setStatusTip(tr("Set the opacity for all selected layers"));
    m_layerSignalsOn = true;
    // This covers the actions made by makeAction(). The two layer move actions are not among them
    // and get their texts by hand below.
    m_actions->retranslate();
    m_menuOpenFrom->setTitle(tr("&Open from"));
    m_menuSaveAs->setTitle(tr("Save &as"));
    m_menuRotation->setTitle(tr("R&otation"));
    m_layerUp->setText(tr("Move &layer up"));
    m_layerUp->setToolTip(tr("Move the current layer one place towards the top"));
    m_layerUp->setStatusTip(m_layerUp->toolTip());
    m_layerDown->setText(tr("M&ove layer down"));
    m_layerDown->setToolTip(tr("Move the current layer one place towards the bottom"));
    m_layerDown->setStatusTip(m_layerDown->toolTip());
}

void ImgEdit::updateIcons()
{
    m_actions->applyIcons();
}

void ImgEdit::setProject(QProject *project)
{
    m_project = project;
}

QProject *ImgEdit::project() const
{
    return m_project.data();
}

// Null without a project, so a caller has to test the result before it uses the archive.
QSprites *ImgEdit::sprites() const
{
    return m_project ? m_project->sprites : nullptr;
}

// The pointer leads into the project or into this window, so use it at once and do not keep it
// past a change of project.
QMap<QString, QString> *ImgEdit::folders()
{
    return m_project ? &m_project->paths : &m_ownFolders;
}

// Each side must lie from 1 to 65535 before imageSizeAllowed() is asked, so 0 x 10 and 70000 x 1
// are refused on their sides alone. The format matters because a pixel takes one byte in Indexed8
// and four in ARGB32.
bool ImgEdit::sizeAllowed(QSize size, QImage::Format format)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= 65535 && size.height() <= 65535
           && imageSizeAllowed(size, format);
}

void ImgEdit::refused(const QString &text)
{
    QUserPrompt::instance()->warning(tr("Image editor"), text);
}

// ---------------------------------------------------------------- loading

bool ImgEdit::loadImage(const QImage &image, const QString &name)
{
    // This test and the size test below come before the old layers are touched, so a picture
    // refused by them costs the user nothing.
    if (image.isNull()) {
        refused(tr("The picture could not be read."));
        return false;
    }
    // Only an 8-bit indexed picture stays indexed. Other formats, 1-bit ones included, become
    // ARGB32, and their size is judged as such whatever they take now.
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const QImage::Format target = indexed ? QImage::Format_Indexed8 : QImage::Format_ARGB32;
    if (!sizeAllowed(image.size(), target)) {
        refused(tr("The picture of %1 x %2 pixels is too large for the image editor.")
                    .arg(image.width())
                    .arg(image.height()));
        return false;
    }
    QImageCanvas *c = canvas();
    // From here to resumeCompose() the canvas passes through states without layers or with the
    // former size, which should not be composed. There is no return in between; one added here
    // would leave the renderer suspended.
    m_render->suspendCompose();
    c->layers()->clear();
    QRGBPal colours;
    if (indexed) {
        c->setFormat(0, true);
        const QVector<QRgb> table = image.colorTable();
        if (!table.isEmpty()) {
            // A colour table may hold fewer than 256 entries, while `colours` goes into the grid
            // whole. Clearing it first gives the places past the table's end a fixed value.
            std::memset(colours.entries, 0, sizeof(colours.entries));
            QRGBPalette::fromColorTable(table, colours);
        } else {
            colours = defaultPalette();
        }
        m_paletteGrid->palette()->setColors(colours);
        m_palette->refreshSwatches();
    } else {
        c->setFormat(1, true);
        // True colour pixels do not refer to the palette, but the grid still offers colours to
        // work with. It is filled with up to 256 colours drawn from the picture itself.
        QOctreeQuantizer quantizer(256, 8);
        quantizer.addImage(image);
        quantizer.palette(colours);
        m_paletteGrid->palette()->setColors(colours);
    }
    m_paletteGrid->clearHistory();
    bool ok = c->setSize(image.size(), QPoint(-65536, 0), true);
    QImageLayer *layer = nullptr;
    if (ok) {
        // convertToFormat() gives a null image when it fails. That leads to a null layer, and so
        // to the same message as a canvas that could not be sized.
        const QImage pixels = indexed ? image : image.convertToFormat(QImage::Format_ARGB32);
        layer = pixels.isNull() ? nullptr : c->addLayer(&pixels);
        if (layer)
            layer->setName(name, true);
    }
    // Loading is not an edit. Clearing the stack drops the steps recorded so far and marks it
    // clean, so undo cannot reach the former picture and hasUnsavedChanges() starts as false.
    c->undoStack()->clear();
    m_render->resumeCompose();
    if (!layer) {
        refused(tr("There is not enough memory for a picture of %1 x %2 pixels.")
                    .arg(image.width())
                    .arg(image.height()));
        return false;
    }
    selectRow(0);
    m_render->refreshTool();
    return true;
}

bool ImgEdit::newImage(int width, int height, QImage::Format format)
{
    format = format == QImage::Format_Indexed8 ? QImage::Format_Indexed8 : QImage::Format_ARGB32;
    if (!sizeAllowed(QSize(width, height), format)) {
        refused(tr("A picture of %1 x %2 pixels is too large for the image editor.").arg(width).arg(height));
        return false;
    }
    QImage image = allocateImage(QSize(width, height), format);
    if (image.isNull()) {
        refused(tr("There is not enough memory for a picture of %1 x %2 pixels.").arg(width).arg(height));
        return false;
    }
    // Zero bytes mean index 0 in one format and transparent black in the other, so one memset
    // serves both. sizeInBytes() includes the padding at the end of the rows.
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    if (!loadImage(image, tr("Background")))
        return false;
    // Set only after a successful load, so a refusal leaves the axis as it was.
    m_axis = QPoint(0, 0);
    return true;
}

// Returns false without a message when there is no sprite or it has no image, since showEvent()
// answers that with a blank picture. Other failures are reported by loadImage(). The sprite's
// offset becomes the axis.
bool ImgEdit::loadSprite(QSprite *sprite)
{
    if (!sprite)
        return false;
    const QImage image = sprite->image(1);
    if (image.isNull())
        return false;
    if (!loadImage(image, spriteName(sprite)))
        return false;
    m_axis = sprite->offset();
    return true;
}

void ImgEdit::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The window system sends show events too, for instance when a minimised window is restored.
    // Loading the sprite again then would throw away the user's edits, so only a show asked for by
    // the program goes on.
    if (event->spontaneous())
        return;
    QSprites *s = sprites();
    QSprite *sprite = s ? s->at(s->currentIndex()) : nullptr;
    if (loadSprite(sprite))
        m_spriteLink = true;
    else
        newImage(320, 240, QImage::Format_Indexed8);
}

// The undo stack remembers which step was clean, so undoing back to that point counts as unchanged
// again. Palette changes and axis moves count as changes too, because they are pushed on the same
// stack.
bool ImgEdit::hasUnsavedChanges() const
{
    return !canvas()->undoStack()->isClean();
}

void ImgEdit::closeEvent(QCloseEvent *event)
{
    // A picture as it was loaded or last saved loses nothing: no question.
    if (hasUnsavedChanges()
        && QUserPrompt::instance()->question(tr("Discard changes"),
                                             tr("The picture has changes that were not saved. Do you want to close "
                                                "the Image editor and discard them?"),
                                             QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::No)
               != QUserPrompt::Yes) {
        // Ignoring the event makes Qt keep the window open. The layers are still whole at this
        // point and closed() has not been sent.
        event->ignore();
        return;
    }
    // Closing only hides a window unless it is set to delete itself, so the layers are dropped
    // here. The next showEvent() loads a picture anew.
    canvas()->layers()->clear();
    emit closed();
    QMainWindow::closeEvent(event);
}
