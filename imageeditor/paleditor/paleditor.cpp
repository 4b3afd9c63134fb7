// The advanced palette editor's window, sides and the questions it asks; the
// archive's sprites and palettes and the files are in paleditor_archive.cpp,
// the palette edits in paleditor_edits.cpp, the colour computations
// (adjustments, gradient, effects, palettes from images) in
// paleditor_effects.cpp.
#include "paleditor/paleditor.h"
#include "paleditor/paleditor_p.h"

#include "actions/qactionmanager.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "image/qimagewidget.h"
#include "imaging/qrgbpalette.h"
#include "palette/qpalettewidget.h"
#include "sprites/qsprites.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

using PalEditorParts::coloursOf;

// Returns a copy of the grid's colours, so a kept or backed-up table stays as it was while the
// grid is edited further.
QRGBPal PalEditorParts::coloursOf(const QPaletteWidget *grid)
{
    QRGBPal out;
    grid->palette()->colors(out);
    return out;
}

// The order matters. buildForm creates the scroll bars, layouts and buttons that the rest uses,
// the grids and images must exist before they are connected, and createActions needs the buttons.
// Checking m_charOpt comes last because its toggled signal runs activeChar, which works on the
// finished left side.
PalEditor::PalEditor(QWidget *parent, QMap<QString, QString> *folders, QSprites *sprites)
    : QDialog(parent)
    , m_folders(folders)
    , m_sprites(sprites)
{
    buildForm();
    m_imgSel->setMinimum(0);
    m_palSel->setMinimum(0);
    if (m_sprites) {
        m_imgSel->setMaximum(int(m_sprites->count()) - 1);
        m_palSel->setMaximum(int(m_sprites->paletteCount()) - 1);
        // Connected after the ranges are set, so setting the limits cannot call the slots while
        // the grids and images do not exist yet.
        connect(m_imgSel, &QScrollBar::valueChanged, this, &PalEditor::imgSelChanged);
        connect(m_palSel, &QScrollBar::valueChanged, this, &PalEditor::palSelChanged);
    } else {
        m_imgSel->hide();
        m_palSel->hide();
        m_imgSelLb->hide();
        m_palSelLb->hide();
    }

    m_leftPalette = new QPaletteWidget(this);
    m_rightPalette = new QPaletteWidget(this);
    for (QPaletteWidget *grid : {m_leftPalette, m_rightPalette}) {
        grid->setMinimumSize(192, 192);
        grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        grid->clearHistory();
    }
    m_leftPalette->setObjectName(QStringLiteral("leftPalette"));
    m_rightPalette->setObjectName(QStringLiteral("rightPalette"));
    // buildForm has already put the column of transfer buttons into m_palLay. Inserting at 0
    // places the left grid before it, and appending places the right grid after it.
    m_palLay->insertWidget(0, m_leftPalette);
    m_palLay->addWidget(m_rightPalette);
    // The image widgets need no parent here: QScrollArea::setWidget takes ownership of them below.
    m_leftImage = new QImageWidget;
    m_rightImage = new QImageWidget;
    m_charArea->setWidget(m_leftImage);
    m_imgpalArea->setWidget(m_rightImage);

    connect(m_leftPalette, &QPaletteWidget::changed, this, &PalEditor::pal1Changed);
    connect(m_leftPalette, &QPaletteWidget::selectionChanged, this, &PalEditor::pal1SelChanged);
    connect(m_leftPalette, &QPaletteWidget::colorDblClick, this, &PalEditor::setCor1);
    connect(m_rightPalette, &QPaletteWidget::changed, this, &PalEditor::pal2Changed);
    connect(m_rightPalette, &QPaletteWidget::selectionChanged, this, &PalEditor::pal2SelChanged);
    connect(m_rightPalette, &QPaletteWidget::colorDblClick, this, &PalEditor::setCor2);
    connect(m_leftImage, &QImageWidget::colorClicked, this, &PalEditor::colorClicked);
    connect(m_rightImage, &QImageWidget::colorClicked, this, &PalEditor::colorClicked);
    connect(m_mask, &QCheckBox::toggled, this, &PalEditor::maskToggled);
    // maskCor is the one tool button without an action in createActions, so its click is connected
    // directly.
    connect(m_buttons.value(QStringLiteral("maskCor")), &QToolButton::clicked, this, &PalEditor::maskCl);
    connect(m_charOpt, &QRadioButton::toggled, this, &PalEditor::activeChar);
    connect(m_imgpalOpt, &QRadioButton::toggled, this, &PalEditor::activeImgPal);
    for (QSlider *slider : {m_hueHue, m_hueSat})
        connect(slider, &QSlider::valueChanged, this, &PalEditor::hueSatChanged);
    for (QSlider *slider : {m_rgbR, m_rgbG, m_rgbB})
        connect(slider, &QSlider::valueChanged, this, &PalEditor::rgbChanged);

    createActions();
    if (!m_sprites) {
        m_actionManager->action(QStringLiteral("advpal_save_grpidx"))->setEnabled(false);
        m_actionManager->action(QStringLiteral("advpal_commit_spr_changes"))->setEnabled(false);
    }
    m_actionManager->applyIcons();
    // Runs after applyIcons, so that the drawn pictures are the last icons set on the four
    // transfer actions.
    transferIcons();
    m_actionManager->retranslate();
    // This toggles the radio button and so reaches makeActive through activeChar. No side is
    // active yet at that point, so makeActive skips the preview reset and just records the left
    // side and its colours in m_backup.
    m_charOpt->setChecked(true);
    m_activePalette = m_leftPalette;
    m_activeImage = m_leftImage;
    // The starting colours of both grids become the reference for hasUnkeptChanges; without this
    // the grids would be compared with default tables.
    keepColours(m_leftPalette);
    keepColours(m_rightPalette);
}

PalEditor::~PalEditor() = default;

// Builds the widgets and layouts only. Each tool button is stored in m_buttons under its object
// name, and createActions later looks it up by the same string. A name that differs between the
// two yields a null button, and the action then exists without one.
void PalEditor::buildForm()
{
    setObjectName(QStringLiteral("PalEditor"));
    setWindowTitle(tr("Advanced palette editor"));
    resize(721, 550);

    auto tool = [this](const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setIconSize(QSize(25, 25));
        // The captions are long; they show as tooltips.
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedSize(31, 31);
        m_buttons.insert(b->objectName(), b);
        return b;
    };

    auto *left = new QVBoxLayout;
    auto *funcs = new QGridLayout;
    funcs->setObjectName(QStringLiteral("palFuncsLay"));
    static const char *const names[] = {"openPal", "savePal", "savGrpIdx", "zoomOut", "zoomIn", "openImg",
                                        "saveImg", "undo", "redo", "genPal", "insPal", "optPal", "grayScale",
                                        "corGrad", "setCor", "delDupl", "addDiff", "adaptImg", "autoOrg", "swPos",
                                        "invPal", "commChanges", "commSprChanges"};
    int k = 0;
    for (const char *name : names) {
        // Seven buttons to a row, in the order of the names: "undo" has k = 7 and lands in row 1,
        // column 0; the last, "commSprChanges", has k = 22 and lands in row 3, column 1.
        funcs->addWidget(tool(name), k / 7, k % 7);
        ++k;
    }
    left->addLayout(funcs);
    left->addStretch();

    auto *effects = new QHBoxLayout;
    m_effects = new QComboBox(this);
    m_effects->setObjectName(QStringLiteral("effects"));
    m_effects->addItems({tr("Blue to Red"), tr("Blue to Green"), tr("Green to Red"), tr("Green to Blue"),
                         tr("Red to Green"), tr("Red to Blue"), tr("Lighter"), tr("Darker"), tr("Monochrome"),
                         tr("Fire"), tr("Sapphire"), tr("Stone")});
    effects->addWidget(m_effects, 1);
    effects->addWidget(tool("effApply"));
    left->addLayout(effects);

    auto *selection = new QGroupBox(tr("Color selection:"), this);
    selection->setObjectName(QStringLiteral("groupBox"));
    auto *selLay = new QHBoxLayout(selection);
    m_mask = new QCheckBox(tr("Mask"), selection);
    m_mask->setObjectName(QStringLiteral("mask"));
    QToolButton *maskCor = tool("maskCor");
    maskCor->setText(tr("Mask's color"));
    maskCor->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // tool() fixed the size at 31 x 31, which sets both the minimum and the maximum. Both have to
    // be opened again, or the caption would be cut off.
    maskCor->setMinimumSize(0, 0);
    maskCor->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QToolButton *pick = tool("pickCor");
    pick->setMinimumSize(28, 28);
    selLay->addWidget(m_mask);
    selLay->addWidget(maskCor);
    selLay->addStretch();
    selLay->addWidget(pick);
    left->addWidget(selection);

    auto slider = [this](int range, const char *name) {
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        // The range is symmetric around the slider's initial value 0, so hueHue runs from -360 to
        // 360 and starts in the middle.
        s->setRange(-range, range);
        return s;
    };
    auto sliderBox = [&](const QString &title, const char *boxName, const QList<QPair<QString, QSlider *>> &rows,
                         const char *no, const char *yes) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QString::fromLatin1(boxName));
        auto *grid = new QGridLayout(box);
        int r = 0;
        for (const auto &row : rows) {
            grid->addWidget(new QLabel(row.first, box), r, 0);
            grid->addWidget(row.second, r, 1, 1, 3);
            ++r;
        }
        // After the loop r is the row below the last slider: 2 in the hue box, 3 in the RGB box.
        // The two buttons sit under the right part of the sliders, which span columns 1 to 3.
        grid->addWidget(tool(no), r, 2);
        grid->addWidget(tool(yes), r, 3);
        left->addWidget(box);
    };
    m_hueHue = slider(360, "hueHue");
    m_hueSat = slider(100, "hueSat");
    sliderBox(tr("Hue / saturation:"), "groupBox_2", {{tr("H"), m_hueHue}, {tr("S"), m_hueSat}}, "hueNo", "hueYes");
    m_rgbR = slider(255, "rgbR");
    m_rgbG = slider(255, "rgbG");
    m_rgbB = slider(255, "rgbB");
    sliderBox(tr("RGB:"), "groupBox_3", {{tr("R"), m_rgbR}, {tr("G"), m_rgbG}, {tr("B"), m_rgbB}}, "rgbNo", "rgbYes");

    auto *right = new QVBoxLayout;
    auto *imgLay = new QGridLayout;
    imgLay->setObjectName(QStringLiteral("imgLay"));
    m_charOpt = new QRadioButton(tr("Character"), this);
    m_charOpt->setObjectName(QStringLiteral("charOpt"));
    m_imgpalOpt = new QRadioButton(tr("Image or palette"), this);
    m_imgpalOpt->setObjectName(QStringLiteral("imgpalOpt"));
    m_imgSel = new QScrollBar(Qt::Horizontal, this);
    m_imgSel->setObjectName(QStringLiteral("imgSel"));
    m_palSel = new QScrollBar(Qt::Horizontal, this);
    m_palSel->setObjectName(QStringLiteral("palSel"));
    m_imgSelLb = new QLabel(this);
    m_imgSelLb->setObjectName(QStringLiteral("imgSelLb"));
    m_imgSelLb->setMinimumWidth(60);
    m_palSelLb = new QLabel(this);
    m_palSelLb->setObjectName(QStringLiteral("palSelLb"));
    m_palSelLb->setMinimumWidth(60);
    m_charArea = new QScrollArea(this);
    m_charArea->setObjectName(QStringLiteral("charArea"));
    m_imgpalArea = new QScrollArea(this);
    m_imgpalArea->setObjectName(QStringLiteral("imgpalArea"));
    imgLay->addWidget(m_charOpt, 0, 0, 1, 2);
    imgLay->addWidget(m_imgpalOpt, 0, 2);
    imgLay->addWidget(m_imgSel, 1, 0);
    imgLay->addWidget(m_imgSelLb, 1, 1);
    imgLay->addWidget(m_charArea, 2, 0, 1, 2);
    imgLay->addWidget(m_palSel, 3, 0);
    imgLay->addWidget(m_palSelLb, 3, 1);
    // The right image spans rows 1 to 3, next to the sprite slider, the left image and the palette
    // slider. Only row 2 stretches, so extra height goes to the images and not to the sliders.
    imgLay->addWidget(m_imgpalArea, 1, 2, 3, 1);
    imgLay->setColumnStretch(0, 1);
    imgLay->setColumnStretch(2, 1);
    imgLay->setRowStretch(2, 1);
    right->addLayout(imgLay, 1);

    m_palLay = new QHBoxLayout;
    m_palLay->setObjectName(QStringLiteral("palLay"));
    auto *palButs = new QVBoxLayout;
    palButs->setObjectName(QStringLiteral("palButsLay"));
    palButs->addStretch();
    for (const char *name : {"corRL", "corLR", "selRL", "selLR"}) {
        QToolButton *b = tool(name);
        // Overrides the square size from tool(), leaving room for the 40 x 24 pictures that
        // transferIcons draws.
        b->setFixedSize(48, 32);
        b->setIconSize(QSize(40, 24));
        palButs->addWidget(b);
    }
    palButs->addStretch();
    m_palLay->addLayout(palButs);
    right->addLayout(m_palLay);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
}

// The four transfer buttons tell direction and what travels (filled cells:
// colours; outlined cells: the selection) better than one shared theme icon.
void PalEditor::transferIcons()
{
    struct Transfer {
        const char *action;
        bool leftwards;
        bool colours;
    };
    static const Transfer transfers[] = {{"advpal_colto_left", true, true},
                                         {"advpal_colto_right", false, true},
                                         {"advpal_selto_left", true, false},
                                         {"advpal_selto_right", false, false}};
    for (const Transfer &t : transfers) {
        QPixmap pixmap(40, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ink is read from the dialog's palette when the icons are drawn, so the pictures keep
        // that colour until this method runs again.
        const QColor ink = palette().color(QPalette::ButtonText);
        painter.setPen(QPen(ink, 1.5));
        for (int k = 0; k < 2; ++k) {
            // Leftwards the cells start at x = 24 and 32 and the arrow runs from 21 to 3;
            // rightwards they start at 2 and 10 and the arrow runs from 19 to 37. Cells and arrow
            // therefore do not overlap within the 40 pixels.
            const QRectF cell(t.leftwards ? 24 + 8 * k : 2 + 8 * k, 8.5, 7, 7);
            painter.setBrush(t.colours ? QBrush(k ? QColor(230, 120, 40) : QColor(60, 140, 220)) : QBrush());
            painter.drawRect(cell);
        }
        // The arrow runs from the cells towards the side they go to.
        const qreal tail = t.leftwards ? 21 : 19;
        const qreal tip = t.leftwards ? 3 : 37;
        // Offset from the tip back to the ends of the arrow head, so its sign is opposite to the
        // arrow's direction: a tip at 3 has its head ends at x = 7, a tip at 37 at x = 33.
        const qreal back = t.leftwards ? 4 : -4;
        QPainterPath arrow;
        arrow.moveTo(tail, 12);
        arrow.lineTo(tip, 12);
        arrow.moveTo(tip + back, 8);
        arrow.lineTo(tip, 12);
        arrow.lineTo(tip + back, 16);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(arrow);
        painter.end();
        if (QAction *a = m_actionManager->action(QString::fromLatin1(t.action)))
            a->setIcon(QIcon(pixmap));
    }
}

// Creates an action and ties it to its button. The slot is a string from SLOT(), and a null slot
// also passes a null receiver, so such an action is connected to nothing here.
QAction *PalEditor::makeAction(const char *name, uint id, const char *slot, QToolButton *button, bool checkable)
{
    QAction *action = m_actionManager->createAction({8}, QString::fromLatin1(name), id, checkable, slot ? this : nullptr,
                                                    slot);
    // The button takes its icon, tooltip, enabled and checked state from the default action. This
    // is why the constructor can disable the archive commands through their actions alone.
    if (button)
        button->setDefaultAction(action);
    return action;
}

// Needs m_buttons filled by buildForm. The slots are named as strings, so the compiler does not
// notice when one is renamed or its signature changes; the matching line here has to be changed by
// hand.
void PalEditor::createActions()
{
    m_actionManager = new QActionManager(this);
    auto b = [this](const char *name) { return m_buttons.value(QString::fromLatin1(name)); };
    makeAction("advpal_open", 326, SLOT(open()), b("openPal"));
    makeAction("advpal_save", 327, SLOT(save()), b("savePal"));
    makeAction("advpal_zoom_out", 328, SLOT(zoomOut()), b("zoomOut"));
    makeAction("advpal_zoom_in", 329, SLOT(zoomIn()), b("zoomIn"));
    makeAction("advpal_open_img", 330, SLOT(openImg()), b("openImg"));
    makeAction("advpal_save_img", 331, SLOT(saveImg()), b("saveImg"));
    makeAction("advpal_switch_pos", 332, SLOT(swPos()), b("swPos"));
    makeAction("advpal_gradient", 333, SLOT(grad()), b("corGrad"));
    makeAction("advpal_set_color", 130, SLOT(setCor()), b("setCor"));
    makeAction("advpal_del_duplicate", 334, SLOT(delDupl()), b("delDupl"));
    makeAction("advpal_add_diff", 335, SLOT(addDiff()), b("addDiff"));
    makeAction("advpal_optimize", 336, SLOT(optPal()), b("optPal"));
    makeAction("advpal_auto_sort", 337, SLOT(autoOrg()), b("autoOrg"));
    makeAction("advpal_grayscale", 338, SLOT(grayScale()), b("grayScale"));
    makeAction("advpal_gen_pal_imgs", 339, SLOT(genPal()), b("genPal"));
    makeAction("advpal_insert_pal_imgs", 340, SLOT(insPal()), b("insPal"));
    makeAction("advpal_undo", 341, SLOT(undo()), b("undo"));
    makeAction("advpal_redo", 342, SLOT(redo()), b("redo"));
    makeAction("advpal_adapt_image", 343, SLOT(adaptImg()), b("adaptImg"));
    makeAction("advpal_invert_all", 344, SLOT(invertAll()), b("invPal"));
    makeAction("advpal_save_grpidx", 345, SLOT(saveGrpIdx()), b("savGrpIdx"));
    makeAction("advpal_commit_changes", 346, SLOT(commChanges()), b("commChanges"));
    makeAction("advpal_commit_spr_changes", 347, SLOT(commSprChanges()), b("commSprChanges"));
    // Checkable and without a slot: a click only flips the action's checked state.
    makeAction("advpal_pick_color", 348, nullptr, b("pickCor"), true);
    makeAction("advpal_effect_apply", 349, SLOT(effectApply()), b("effApply"));
    makeAction("advpal_huesat_reset", 350, SLOT(hueSatNo()), b("hueNo"));
    makeAction("advpal_huesat_apply", 349, SLOT(hueSatYes()), b("hueYes"));
    makeAction("advpal_rgb_reset", 350, SLOT(rgbNo()), b("rgbNo"));
    makeAction("advpal_rgb_apply", 349, SLOT(rgbYes()), b("rgbYes"));
    makeAction("advpal_selto_left", 351, SLOT(selToLeft()), b("selRL"));
    makeAction("advpal_selto_right", 352, SLOT(selToRight()), b("selLR"));
    makeAction("advpal_colto_left", 353, SLOT(corToLeft()), b("corRL"));
    makeAction("advpal_colto_right", 354, SLOT(corToRight()), b("corLR"));
    // The same number as in the {8} that makeAction passes for every action of this dialog.
    m_actionManager->setScope(8);
}

// ---------------------------------------------------------------- choices

QColor PalEditor::askColor(const QColor &initial, const QString &title)
{
    return QColorDialog::getColor(initial, this, title, QColorDialog::ShowAlphaChannel);
}

QString PalEditor::askOpenFile(const QString &title, const QString &folder, const QString &filter)
{
    return QUserPrompt::instance()->openFileName(title, folder, filter);
}

QStringList PalEditor::askOpenFiles(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileNames(this, title, folder, filter);
}

QString PalEditor::askSaveFile(const QString &title, const QString &folder, const QString &filter)
{
    return QUserPrompt::instance()->saveFileName(title, folder, filter);
}

// The count of finished files is not used here; it is there for overrides that decide by progress.
bool PalEditor::keepGoing(QProgressDialog &progress, int)
{
    return !progress.wasCanceled();
}

void PalEditor::warn(const QString &title, const QString &text)
{
    QUserPrompt::instance()->warning(title, text);
}

// Tries four places in order: the key in m_folders, "proj_path" in m_folders, the stored setting
// for the key, the stored "proj_path". A project folder in m_folders thus wins over a stored
// setting for the key itself. The result is empty when none of the four is filled.
QString PalEditor::folder(const char *key) const
{
    const QString name = QString::fromLatin1(key);
    QString found = m_folders->value(name);
    if (found.isEmpty())
        found = m_folders->value(QStringLiteral("proj_path"));
    if (found.isEmpty())
        found = setting(name).toString();
    if (found.isEmpty())
        found = setting(QStringLiteral("proj_path")).toString();
    return found;
}

void PalEditor::rememberFolder(const char *key, const QString &file)
{
    // The folder is remembered, not the file: for /a/b/c.act the path is /a/b.
    setLastPath(*m_folders, QString::fromLatin1(key), QFileInfo(file).absolutePath());
}

// ---------------------------------------------------------------- closing

void PalEditor::keepColours(const QPaletteWidget *grid)
{
    // Slot 0 is the left side and any other grid goes to slot 1. Call this once the colours have
    // been stored or loaded, otherwise reject still asks about them.
    m_keptColours[grid == m_leftPalette ? 0 : 1] = coloursOf(grid);
}

void PalEditor::keepImage(const QImageWidget *image)
{
    // QImage shares its data, so keeping it is cheap. As long as the view's image is not modified,
    // both have the same cache key and samePixels can answer without reading pixels.
    m_keptImages[image == m_leftImage ? 0 : 1] = image->image();
}

namespace {

// The pixels alone: an indexed image shows through the palette beside it,
// so its own colour table tells nothing (an image adapted to the colours it
// already has is the same image).
bool samePixels(const QImage &a, const QImage &b)
{
    // Equal keys mean shared contents. Two null images also match here, as both have key 0, while
    // a null image and a filled one differ in size below.
    if (a.cacheKey() == b.cacheKey())
        return true;
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Only the bytes that hold pixels are compared, because scan lines are padded to four bytes
    // and the padding may differ. An indexed row of 10 pixels gives (80 + 7) / 8 = 10 bytes,
    // although its line takes 12.
    const qsizetype bytes = (qsizetype(a.width()) * a.depth() + 7) / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return false;
    }
    return true;
}

} // namespace

// Compares contents instead of keeping a changed flag, so undoing back to the kept colours counts
// as unchanged again. The colour tables are compared first, and the pixels are read only when both
// tables match.
bool PalEditor::hasUnkeptChanges() const
{
    // A preview shows in the grid's colours: it counts as a change too.
    return !(coloursOf(m_leftPalette) == m_keptColours[0]) || !(coloursOf(m_rightPalette) == m_keptColours[1])
           || !samePixels(m_leftImage->image(), m_keptImages[0])
           || !samePixels(m_rightImage->image(), m_keptImages[1]);
}

void PalEditor::reject()
{
    if (hasUnkeptChanges()) {
        const QString text = m_sprites
            ? tr("The palettes or images shown have changes that were neither committed to the sprites nor saved. "
                 "Do you want to close the editor and discard them?")
            : tr("The palettes or images shown have changes that were not saved. Do you want to close the editor "
                 "and discard them?");
        // No is the default button, and any answer other than Yes leaves the dialog open with
        // everything as it was.
        if (QUserPrompt::instance()->question(tr("Discard changes"), text, QUserPrompt::Yes | QUserPrompt::No,
                                              QUserPrompt::No)
            != QUserPrompt::Yes)
            return;
    }
    QDialog::reject();
}

// ---------------------------------------------------------------- sides

bool PalEditor::leftActive() const
{
    return m_activePalette == m_leftPalette;
}

QRGBPal PalEditor::activeColours() const
{
    return coloursOf(m_activePalette);
}

// Gives the left side's colours whichever side is active; activeColours is the one that follows
// the active side.
void PalEditor::colors(QRGBPal &out) const
{
    m_leftPalette->palette()->colors(out);
}

void PalEditor::makeActive(QPaletteWidget *grid, QImageWidget *image)
{
    // Choosing the side that is already active changes nothing, so a running preview and its
    // backup survive.
    if (m_activePalette == grid)
        return;
    // A preview must not ride along into the other side: the side being left
    // gets its colours from before the preview back.
    if (m_activePalette)
        resetEffect(true, true);
    // The pointers move only after the reset above, since the reset has to work on the side being
    // left. The backup is then taken from the new side, so that a later reset does not put the old
    // side's colours into it.
    m_activePalette = grid;
    m_activeImage = image;
    m_backup = coloursOf(grid);
}

void PalEditor::activeChar(bool on)
{
    // Switching sides toggles both radio buttons, one on and one off. Only the one going on acts
    // here; the off signal would otherwise activate the side just left.
    if (!on)
        return;
    makeActive(m_leftPalette, m_leftImage);
    m_imgpalOpt->setChecked(false);
}

void PalEditor::activeImgPal(bool on)
{
    if (!on)
        return;
    makeActive(m_rightPalette, m_rightImage);
    m_charOpt->setChecked(false);
}

// Sets the colour table of the active image and leaves the grid alone. With the mask on, the
// selected entries are replaced in a copy: if entry 5 is selected and the mask is magenta, pixels
// with index 5 show magenta while the palette keeps its colour.
void PalEditor::showColors(const QRGBPal &colours, bool always)
{
    if (!m_activeImage)
        return;
    if (m_mask->isChecked()) {
        QRGBPal masked = colours;
        // The mask is forced opaque, whatever alpha m_maskColor has.
        const QRGBA mask(m_maskColor.red(), m_maskColor.green(), m_maskColor.blue(), 255);
        const uchar *selection = m_activePalette->selection();
        for (int i = 0; i < 256; ++i) {
            if (selection[i])
                masked[i] = mask;
        }
        m_activeImage->setColorTable(masked);
    } else if (always) {
        // Without the mask the selection does not affect the picture, so a caller reporting only a
        // selection change passes false and the table is left as it is.
        m_activeImage->setColorTable(colours);
    }
}

// Brings a side's image in line with its palette after the grid reports a change. The mask and
// m_backup belong to the active side, so a change on the other side touches neither.
void PalEditor::sideChanged(QPaletteWidget *grid, QImageWidget *image, bool active)
{
    const QRGBPal colours = coloursOf(grid);
    if (active) {
        showColors(colours, true);
        // While the grid's history is locked, its changes show in the image but do not replace the
        // backup, which keeps the colours from before them.
        if (!grid->historyLocked())
            m_backup = colours;
    } else {
        // The inactive side's image still follows its own palette.
        image->setColorTable(colours);
    }
}

void PalEditor::pal1Changed()
{
    // The radio button decides, not m_activePalette. During a switch the button is already off
    // while makeActive still restores the side being left, so that side's image gets its plain
    // colours without the mask.
    sideChanged(m_leftPalette, m_leftImage, m_charOpt->isChecked());
}

void PalEditor::pal2Changed()
{
    sideChanged(m_rightPalette, m_rightImage, m_imgpalOpt->isChecked());
}

void PalEditor::sideSelectionChanged(QPaletteWidget *grid, bool active)
{
    if (!active)
        return;
    // With no preview running, a new selection matters only to the mask. With one running, the
    // preview is applied again under the same two flags, so that it is worked out for the new
    // selection.
    if (!m_hueSatActive && !m_rgbActive)
        showColors(coloursOf(grid), false);
    else
        applyPreview(m_hueSatActive, m_rgbActive);
}

void PalEditor::pal1SelChanged()
{
    sideSelectionChanged(m_leftPalette, m_charOpt->isChecked());
}

// The right side's counterpart of pal1SelChanged; a selection made while the left side is active
// leaves the images as they are.
void PalEditor::pal2SelChanged()
{
    sideSelectionChanged(m_rightPalette, m_imgpalOpt->isChecked());
}
