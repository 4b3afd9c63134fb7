/*
 * Builds the dialog's widgets in code: the constructor makes the tab widget, has one method per
 * page fill it, then adds the button row below. Each page method creates its controls, stores them
 * in the members, lays them out and connects their signals before it adds the page as a tab. The
 * pages therefore appear in the order of the build calls, and m_tabs must exist before the first
 * of them. Lists that depend on models or settings stay empty here and are filled by prepare(),
 * while the code page names are added at the end of the constructor.
 */
#include "options/options.h"

#include "core/qtextcodeclist.h"
#include "core/quserprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The box is made without a parent. It gets one, and with it an owner, once the layout it is added
// to belongs to a page; a box left out of every layout would never be deleted by Qt.
QCheckBox *check(const char *name, const QString &text)
{
    return named(new QCheckBox(text), name);
}

// The entries go in before the caller can connect anything, so this first fill never reaches a
// handler.
QComboBox *combo(const char *name, const QStringList &entries = {})
{
    QComboBox *box = named(new QComboBox, name);
    box->addItems(entries);
    return box;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    return named(new QPushButton(text, parent), name);
}

// Position of the background relative to the sprite axis, as written into the X and Y boxes. The x
// values are half the screen width (1280 / 2 = 640), and y grows with the height: -208 at 240
// lines becomes -208 * 3 = -624 at 720 and -208 * 4.5 = -936 at 1080.
struct BackgroundPreset
{
    int x;
    int y;
};
// 240p, 480p, 720p, 1080p: the screen centred on the sprite axis.
const BackgroundPreset backgroundPresets[4] = {{-213, -208}, {-426, -416}, {-640, -624}, {-960, -936}};

} // namespace

Options::Options(const QString &appDir, QWidget *parent)
    : QDialog(parent)
    , m_appDir(appDir)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(tr("Options"));
    setWindowModality(Qt::WindowModal);
    resize(650, 402);
    setMinimumSize(500, 350);
    setMaximumSize(65535, 35535);

    m_tabs = named(new QTabWidget(this), "tabWidget");
    // The page methods write the control members, which have no initial value in the class. No
    // control may be used before the method that creates it has run.
    buildGeneral();
    buildInterface();
    buildColors();
    buildImage();
    buildText();

    auto *buttons = new QHBoxLayout;
    QPushButton *defaults = button("pushButton_9", tr("Load defaults"), this);
    QPushButton *open = button("pushButton_4", tr("Open..."), this);
    QPushButton *save = button("pushButton_3", tr("Save..."), this);
    QPushButton *applyButton = button("pushButton_2", tr("Apply"), this);
    QPushButton *close = button("pushButton", tr("Close"), this);
    buttons->addWidget(defaults);
    buttons->addStretch();
    for (QPushButton *b : {open, save, applyButton, close}) {
        // Qt makes push buttons in a dialog auto-default, so Enter pressed in a text field could
        // click one of them. The buttons of this row opt out, "Load defaults" a few lines below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &Options::loadDefaults);
    connect(open, &QPushButton::clicked, this, &Options::importConfig);
    connect(save, &QPushButton::clicked, this, &Options::exportConfig);
    connect(applyButton, &QPushButton::clicked, this, &Options::apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    m_tabs->setCurrentIndex(0);
    // Large enough for every page: the General page needs more than the
    // nominal height where fonts are larger.
    const QSize hint = sizeHint();
    // The nominal size is a lower limit for each side on its own: a hint of 700 by 390 gives 700
    // by 402. The hint has to be taken after the tabs and buttons are in the layout, or it would
    // not count them.
    resize(qMax(650, hint.width()), qMax(402, hint.height()));

    // Entry i of the list is codec i of QTextCodecList, so a position in one can be used in the
    // other; sorting the list or adding an entry in front would break that. The names come after
    // the size was worked out and do not widen the dialog.
    for (int i = 0; i < QTextCodecList::count(); ++i)
        m_codePage->addItem(QTextCodecList::name(i));
}

void Options::buildGeneral()
{
    auto *page = named(new QWidget, "tab");
    auto *grid = new QGridLayout(page);
    m_confirmExit = check("confirmExit", tr("Request confirmation on exit"));
    m_confirmPalSave = check("confirmPalSave", tr("Ask to save palettes (Project: Save / Save as)"));
    m_confirmDelete = check("confirmDelete", tr("Request confirmation on delete"));
    m_backupLoad = check("backupLoad", tr("Make a backup on load"));
    m_fileW = check("fileW", tr("Enable the file modification watcher"));
    m_sortFiles = check("sortFiles", tr("Sort file names from the open dialog"));
    m_saveOMod = check("saveOMod", tr("Save only modified files"));
    grid->addWidget(m_confirmExit, 0, 0);
    grid->addWidget(m_confirmPalSave, 0, 1);
    grid->addWidget(m_confirmDelete, 1, 0);
    grid->addWidget(m_backupLoad, 1, 1);
    grid->addWidget(m_fileW, 2, 0);
    grid->addWidget(m_sortFiles, 3, 0);
    grid->addWidget(m_saveOMod, 4, 0);

    auto *cache = named(new QGroupBox(tr("Cache:")), "cache");
    auto *cacheLayout = new QVBoxLayout(cache);
    m_cacheMode = combo("cacheMode", {tr("Memory (maximum speed)"), tr("Hard disk (low memory usage)")});
    m_cacheCompression = check("cacheCompression", tr("Enable compression"));
    cacheLayout->addWidget(m_cacheMode);
    cacheLayout->addWidget(m_cacheCompression);
    // The cache box keeps its height; the language box takes what is left.
    cache->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(cache, 5, 0);

    auto *language = named(new QGroupBox(tr("Language:")), "language");
    auto *langLayout = new QVBoxLayout(language);
    m_langName = combo("langName");
    m_langAuthor = named(new QLabel(tr("Author:")), "langAuthor");
    m_langContact = named(new QLabel(tr("Contact:")), "langContact");
    langLayout->addWidget(m_langName);
    langLayout->addWidget(m_langAuthor);
    langLayout->addWidget(m_langContact);
    langLayout->addStretch();
    language->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The language box covers rows 6 and 7 and the engine box rows 2 to 7, so both columns end on
    // the same row. Row 7 alone has a stretch and takes the extra height when the dialog grows. A
    // new row on the left means changing these spans as well.
    grid->addWidget(language, 6, 0, 2, 1);
    grid->setRowStretch(7, 1);
    // The on_ slots are connected by hand. Their names also fit Qt's automatic scheme, so calling
    // QMetaObject::connectSlotsByName on the dialog would connect them a second time and run each
    // handler twice. qOverload picks the signal that carries the index, because Qt 5 has another
    // one of the same name that carries the text.
    connect(m_langName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Options::on_langName_currentIndexChanged);

    auto *engines = named(new QGroupBox(tr("M.U.G.E.N.")), "mugenPath");
    auto *engineGrid = new QGridLayout(engines);
    QPushButton *add = button("mugenAdd", tr("Add"), engines);
    QPushButton *del = button("mugenDel", tr("Remove"), engines);
    // The up and down captions are the Unicode arrowheads U+02C4 and U+02C5, which need no
    // translation.
    QPushButton *up = button("mugenUp", QString(QChar(0x02C4)), engines);
    QPushButton *edit = button("mugenEdit", tr("Edit"), engines);
    QPushButton *clear = button("mugenClear", tr("Clear"), engines);
    QPushButton *down = button("mugenDown", QString(QChar(0x02C5)), engines);
    up->setMaximumWidth(50);
    down->setMaximumWidth(50);
    m_mugenList = named(new QListView(engines), "mugenList");
    // Edit, Remove and the moves work on one engine at a time, as selectedEngine() returns a
    // single int.
    m_mugenList->setSelectionMode(QAbstractItemView::SingleSelection);
    engineGrid->addWidget(add, 0, 0);
    engineGrid->addWidget(del, 0, 1);
    engineGrid->addWidget(up, 0, 2);
    engineGrid->addWidget(edit, 1, 0);
    engineGrid->addWidget(clear, 1, 1);
    engineGrid->addWidget(down, 1, 2);
    engineGrid->addWidget(m_mugenList, 2, 0, 1, 3);
    grid->addWidget(engines, 2, 1, 6, 1);
    connect(add, &QPushButton::clicked, this, &Options::on_mugenAdd_clicked);
    connect(del, &QPushButton::clicked, this, &Options::on_mugenDel_clicked);
    connect(up, &QPushButton::clicked, this, &Options::on_mugenUp_clicked);
    connect(edit, &QPushButton::clicked, this, &Options::on_mugenEdit_clicked);
    connect(clear, &QPushButton::clicked, this, &Options::on_mugenClear_clicked);
    connect(down, &QPushButton::clicked, this, &Options::on_mugenDown_clicked);
    m_tabs->addTab(page, tr("General"));
}

void Options::buildInterface()
{
    auto *page = named(new QWidget, "tab_2");
    auto *row = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    m_preset = combo("preset");
    m_preset->setMinimumWidth(150);
    m_iconset = combo("iconset");
    m_stylesheet = combo("stylesheet");
    m_colorset = combo("colorset");
    left->addWidget(new QLabel(tr("Preset:")));
    left->addWidget(m_preset);
    left->addWidget(new QLabel(tr("Iconset:")));
    left->addWidget(m_iconset);
    left->addWidget(new QLabel(tr("Stylesheet:")));
    left->addWidget(m_stylesheet);
    left->addWidget(new QLabel(tr("Colorset:")));
    left->addWidget(m_colorset);
    left->addStretch();
    row->addLayout(left);
    auto *keys = named(new QGroupBox(tr("Keyboard shortcuts:")), "groupBox_2");
    auto *keysLayout = new QVBoxLayout(keys);
    m_atalhos = named(new QTableView(keys), "atalhos");
    m_atalhos->verticalHeader()->hide();
    keysLayout->addWidget(m_atalhos);
    row->addWidget(keys, 1);
    // Adding the first entry to an empty list moves its index from -1 to 0 and emits this signal.
    // Code that fills the preset or colour set list must therefore hold m_ready false or block the
    // signals, or the handlers would act on an entry nobody chose. The icon and style lists have
    // no handler, so a choice there waits for Apply.
    connect(m_preset, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Options::on_preset_currentIndexChanged);
    connect(m_colorset, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Options::on_colorset_currentIndexChanged);
    m_tabs->addTab(page, tr("Interface"));
}

void Options::buildColors()
{
    auto *page = named(new QWidget, "tab_5");
    auto *row = new QHBoxLayout(page);
    m_colors = named(new QListView(page), "colors");
    row->addWidget(m_colors, 1);
    auto *right = new QVBoxLayout;
    m_bold = check("bold", tr("Bold"));
    m_italic = check("italic", tr("Italic"));
    // Both boxes stay disabled until a click in the list shows a role that can use them.
    m_bold->setEnabled(false);
    m_italic->setEnabled(false);
    QPushButton *color = button("setColor", tr("Color"), page);
    QPushButton *save = button("colorSave", tr("Save"), page);
    right->addWidget(m_bold);
    right->addWidget(m_italic);
    right->addWidget(color);
    right->addStretch();
    right->addWidget(save);
    row->addLayout(right);
    connect(m_colors, &QListView::clicked, this, &Options::on_colors_clicked);
    // toggled also fires when the program calls setChecked, unlike clicked. That is why
    // on_colors_clicked blocks both boxes while it shows the flags of a role.
    connect(m_bold, &QCheckBox::toggled, this, &Options::on_bold_toggled);
    connect(m_italic, &QCheckBox::toggled, this, &Options::on_italic_toggled);
    connect(color, &QPushButton::clicked, this, &Options::on_setColor_clicked);
    connect(save, &QPushButton::clicked, this, &Options::on_colorSave_clicked);
    m_tabs->addTab(page, tr("Colors"));
}

void Options::buildImage()
{
    auto *page = named(new QWidget, "tab_3");
    auto *columns = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    m_ogl = check("ogl", tr("Use OpenGL hardware acceleration"));
    left->addWidget(m_ogl);
    auto *cross = named(new QGroupBox(tr("Crosshair:")), "crossGrp");
    auto *crossGrid = new QGridLayout(cross);
    m_crossDef = named(new QRadioButton(tr("Default")), "crossDef");
    m_crossMod = named(new QRadioButton(tr("Modern")), "crossMod");
    m_crossCustom = named(new QRadioButton(tr("Custom")), "crossCustom");
    // Radio buttons exclude each other among those with the same parent. The crosshair buttons get
    // this group box as parent and the background buttons get theirs, so one choice in each group
    // can be on at the same time.
    m_crossDef->setChecked(true);
    crossGrid->addWidget(m_crossDef, 0, 0);
    crossGrid->addWidget(m_crossMod, 0, 1);
    crossGrid->addWidget(m_crossCustom, 1, 0);
    // Adds a caption on the given row and the field with its button on the next one, which is why
    // the calls below step by two: 2, 4, 6. The field is passed as a reference to the pointer, so
    // the member itself is set. All these buttons share one slot without arguments, so the
    // connection does not say which field is meant.
    const auto filePicker = [this, crossGrid](int row, const QString &caption, const char *editName,
                                              const char *buttonName, QLineEdit *&edit) {
        crossGrid->addWidget(new QLabel(caption), row, 0, 1, 2);
        edit = named(new QLineEdit, editName);
        QPushButton *pick = button(buttonName, QStringLiteral("..."), this);
        pick->setMaximumWidth(40);
        crossGrid->addWidget(edit, row + 1, 0);
        crossGrid->addWidget(pick, row + 1, 1);
        connect(pick, &QPushButton::clicked, this, &Options::pickCrosshair);
    };
    filePicker(2, tr("Sprite:"), "crossSpr", "pushButton_5", m_crossSpr);
    filePicker(4, tr("Animation:"), "crossAir", "pushButton_6", m_crossAir);
    filePicker(6, tr("Extra:"), "crossEx", "pushButton_8", m_crossEx);
    left->addWidget(cross);
    auto *guides = new QHBoxLayout;
    m_sprGuides = check("sprGuides", tr("Sprite over guide lines"));
    m_clnsAxis = check("clnsAxis", tr("CLSN over axis"));
    guides->addWidget(m_sprGuides);
    guides->addWidget(m_clnsAxis);
    left->addLayout(guides);
    m_revAxis = check("revAxis", tr("Invert sprite axis"));
    left->addWidget(m_revAxis);
    left->addStretch();
    columns->addLayout(left);

    auto *right = new QGridLayout;
    right->addWidget(new QLabel(tr("Onion Skin effect:")), 0, 0);
    right->addWidget(new QLabel(tr("Opacity:")), 0, 1);
    m_onionEffect = combo("onionEffect", {tr("None"), tr("Monochrome"), tr("Lighter"), tr("Darker")});
    m_onionOpac = named(new QSlider(Qt::Horizontal), "onionOpac");
    // The range has to come first: a new slider ends at 99, and setValue(100) would be cut to
    // that.
    m_onionOpac->setRange(0, 100);
    m_onionOpac->setValue(100);
    right->addWidget(m_onionEffect, 1, 0);
    right->addWidget(m_onionOpac, 1, 1);
    auto *background = named(new QGroupBox(tr("Background:")), "crossGrp_2");
    auto *bkGrid = new QGridLayout(background);
    const char *const bkNames[6] = {"bkDef2", "bkDef4", "bkDef7", "bkDef1", "bkCustom", "bkNone"};
    const QString bkCaptions[6] = {tr("Default (240p)"), tr("Default (480p)"), tr("Default (720p)"),
                                   tr("Default (1080p)"), tr("Custom"), tr("None")};
    for (int i = 0; i < 6; ++i) {
        m_bk[i] = named(new QRadioButton(bkCaptions[i]), bkNames[i]);
        // Fills two columns row by row: i = 3 lands in row 1, column 1. The second column spans
        // three grid columns because the file row below uses four, three for the field and one for
        // its button.
        bkGrid->addWidget(m_bk[i], i / 2, i % 2, 1, i % 2 ? 3 : 1);
    }
    // This must stay ahead of the connections below, because the handler writes to m_bkX and
    // m_bkY, which are not created yet. As a result the position boxes start at 0 and not at the
    // 240p values.
    m_bk[0]->setChecked(true);
    // A change of choice emits toggled twice, off for the old button and on for the new one, and
    // only the second may write. Going from 240p to 720p sets X to -640 and Y to -624. Custom and
    // None are not connected and leave the position alone. Code that checks one of these four
    // buttons and wants another position has to set the boxes afterwards.
    for (int i = 0; i < 4; ++i)
        connect(m_bk[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_bkX->setValue(backgroundPresets[i].x);
            m_bkY->setValue(backgroundPresets[i].y);
        });
    m_bkFile = named(new QLineEdit, "bkFile");
    QPushButton *pickBk = button("pushButton_7", QStringLiteral("..."), this);
    pickBk->setMaximumWidth(40);
    connect(pickBk, &QPushButton::clicked, this, &Options::pickBackground);
    bkGrid->addWidget(m_bkFile, 3, 0, 1, 3);
    bkGrid->addWidget(pickBk, 3, 3);
    m_bkX = named(new QSpinBox, "bkX");
    m_bkY = named(new QSpinBox, "bkY");
    // A new spin box accepts 0 to 99, so without this range the negative preset positions would
    // all become 0. The limits must keep covering the largest preset, -960.
    for (QSpinBox *s : {m_bkX, m_bkY})
        s->setRange(-2000, 2000);
    auto *pos = new QHBoxLayout;
    pos->addWidget(new QLabel(tr("X:")));
    pos->addWidget(m_bkX);
    pos->addWidget(new QLabel(tr("Y:")));
    pos->addWidget(m_bkY);
    bkGrid->addLayout(pos, 4, 0, 1, 4);
    bkGrid->addWidget(new QLabel(tr("The position above is based on the sprite axis.")), 5, 0, 1, 4);
    right->addWidget(background, 2, 0, 1, 2);
    m_zoomMode = combo("zoomMode", {tr("Small range (up to 4X)"), tr("Large range (up to 8X)")});
    m_zoomCenter = combo("zoomCenter", {tr("Sprite's axis"), tr("Center of workspace")});
    m_clsnOpc = named(new QSlider(Qt::Horizontal), "clsnOpc");
    m_clsnOpc->setRange(0, 100);
    m_clsnOpc->setPageStep(5);
    m_clsnOpc->setValue(100);
    right->addWidget(new QLabel(tr("Zoom mode:")), 3, 0);
    right->addWidget(m_zoomMode, 3, 1);
    right->addWidget(new QLabel(tr("Center of zoom:")), 4, 0);
    right->addWidget(m_zoomCenter, 4, 1);
    right->addWidget(new QLabel(tr("CLSN opacity:")), 5, 0);
    right->addWidget(m_clsnOpc, 5, 1);
    // The empty row 6 takes the spare height and keeps the controls together at the top.
    right->setRowStretch(6, 1);
    columns->addLayout(right);
    m_tabs->addTab(page, tr("Image"));
}

void Options::buildText()
{
    auto *page = named(new QWidget, "tab_4");
    auto *columns = new QHBoxLayout(page);
    auto *display = new QGroupBox(tr("Display:"));
    auto *displayLayout = new QVBoxLayout(display);
    m_lineNum = check("lineNum", tr("Line numbers"));
    m_foldMark = check("foldMark", tr("Folding markers"));
    m_highLine = check("highLine", tr("Highlight current line"));
    m_highBlock = check("highBlock", tr("Highlight blocks"));
    m_parenMatch = check("parenMatch", tr("Parenthesis matching"));
    m_lineNav = check("lineNav", tr("Current line navigation"));
    // The order in this list is the order on the page.
    for (QCheckBox *c : {m_lineNum, m_foldMark, m_highLine, m_highBlock, m_parenMatch, m_lineNav})
        displayLayout->addWidget(c);
    displayLayout->addStretch();
    columns->addWidget(display);
    auto *right = new QGridLayout;
    right->addWidget(new QLabel(tr("Editor font:")), 0, 0);
    right->addWidget(new QLabel(tr("Font size:")), 0, 1);
    m_fontName = named(new QFontComboBox, "fontName");
    // The font and size set here hold until the settings are loaded into the controls.
    m_fontName->setCurrentFont(QFont(QStringLiteral("Courier New"), 10));
    m_fontSize = named(new QSpinBox, "fontSize");
    m_fontSize->setRange(0, 99);
    m_fontSize->setValue(10);
    m_fontSize->setMinimumWidth(100);
    right->addWidget(m_fontName, 1, 0);
    right->addWidget(m_fontSize, 1, 1);
    auto *codePage = new QGroupBox(tr("Default code page:"));
    auto *codeLayout = new QVBoxLayout(codePage);
    // Still empty at this point; the constructor adds the names once all pages are built.
    m_codePage = combo("codePage");
    auto *hint = new QLabel(tr("Used when Universal Encoding Detector can't detect the code page."));
    hint->setWordWrap(true);
    codeLayout->addWidget(m_codePage);
    codeLayout->addWidget(hint);
    codeLayout->addStretch();
    right->addWidget(codePage, 2, 0, 1, 2);
    right->setRowStretch(3, 1);
    columns->addLayout(right, 1);
    m_tabs->addTab(page, tr("Text"));
}
