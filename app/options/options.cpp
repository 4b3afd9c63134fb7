#include "options/options.h"

#include "appearance/qcolorsetmanager.h"
#include "appearance/qiconsetmanager.h"
#include "appearance/qlanguagemanager.h"
#include "appearance/qstylesheetmanager.h"
#include "core/qmugenmodel.h"
#include "core/qtextcodeclist.h"
#include "core/quserprompt.h"
#include "layout/qpresetmanager.h"
#include "testrun/mugendlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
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
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace {

QMugenModel &settings()
{
    return *QMugenModel::instance();
}

QVariant &key(const char *name)
{
    return settings()[QLatin1String(name)];
}

template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox *check(const char *name, const QString &text)
{
    return named(new QCheckBox(text), name);
}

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
    resize(qMax(650, hint.width()), qMax(402, hint.height()));

    for (int i = 0; i < QTextCodecList::count(); ++i)
        m_codePage->addItem(QTextCodecList::name(i));
}

Options::~Options() = default;

void Options::buildGeneral()
{
    auto *page = named(new QWidget, "tab");
    auto *grid = new QGridLayout(page);
    m_confirmExit = check("confirmExit", tr("Request confirmation on exit"));
    m_confirmPalSave = check("confirmPalSave", tr("Ask to save palettes (File: Save / Save as)"));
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
    grid->addWidget(language, 6, 0, 2, 1);
    grid->setRowStretch(7, 1);
    connect(m_langName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Options::on_langName_currentIndexChanged);

    auto *engines = named(new QGroupBox(tr("M.U.G.E.N.")), "mugenPath");
    auto *engineGrid = new QGridLayout(engines);
    QPushButton *add = button("mugenAdd", tr("Add"), engines);
    QPushButton *del = button("mugenDel", tr("Remove"), engines);
    QPushButton *up = button("mugenUp", QString(QChar(0x02C4)), engines);
    QPushButton *edit = button("mugenEdit", tr("Edit"), engines);
    QPushButton *clear = button("mugenClear", tr("Clear"), engines);
    QPushButton *down = button("mugenDown", QString(QChar(0x02C5)), engines);
    up->setMaximumWidth(50);
    down->setMaximumWidth(50);
    m_mugenList = named(new QListView(engines), "mugenList");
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
    m_crossDef->setChecked(true);
    crossGrid->addWidget(m_crossDef, 0, 0);
    crossGrid->addWidget(m_crossMod, 0, 1);
    crossGrid->addWidget(m_crossCustom, 1, 0);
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
        bkGrid->addWidget(m_bk[i], i / 2, i % 2, 1, i % 2 ? 3 : 1);
    }
    m_bk[0]->setChecked(true);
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
    for (QCheckBox *c : {m_lineNum, m_foldMark, m_highLine, m_highBlock, m_parenMatch, m_lineNav})
        displayLayout->addWidget(c);
    displayLayout->addStretch();
    columns->addWidget(display);
    auto *right = new QGridLayout;
    right->addWidget(new QLabel(tr("Editor font:")), 0, 0);
    right->addWidget(new QLabel(tr("Font size:")), 0, 1);
    m_fontName = named(new QFontComboBox, "fontName");
    m_fontName->setCurrentFont(QFont(QStringLiteral("Courier New"), 10));
    m_fontSize = named(new QSpinBox, "fontSize");
    m_fontSize->setRange(0, 99);
    m_fontSize->setValue(10);
    m_fontSize->setMinimumWidth(100);
    right->addWidget(m_fontName, 1, 0);
    right->addWidget(m_fontSize, 1, 1);
    auto *codePage = new QGroupBox(tr("Default code page:"));
    auto *codeLayout = new QVBoxLayout(codePage);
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

void Options::setShortcutModel(QAbstractItemModel *model)
{
    m_atalhos->setModel(model);
    if (model) {
        m_atalhos->setColumnWidth(0, 250);
        m_atalhos->setColumnWidth(1, 150);
    }
}

void Options::prepare()
{
    if (m_mugenList->model() != QMugenModel::instance()) {
        m_mugenList->setModel(QMugenModel::instance());
        QAbstractItemModel *engines = m_mugenList->model();
        const auto update = [this]() { updateEngineButtons(); };
        connect(m_mugenList->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
        connect(engines, &QAbstractItemModel::rowsInserted, this, update);
        connect(engines, &QAbstractItemModel::rowsRemoved, this, update);
        connect(engines, &QAbstractItemModel::rowsMoved, this, update);
        connect(engines, &QAbstractItemModel::modelReset, this, update);
    }
    updateEngineButtons();
    if (m_colors->model() != QColorsetManager::instance()) {
        m_colors->setModel(QColorsetManager::instance());
        if (QColorsetManager *colors = QColorsetManager::instance()) {
            const auto update = [this]() { updateColorPreview(); };
            connect(colors, &QAbstractItemModel::modelReset, this, update);
            connect(colors, &QAbstractItemModel::dataChanged, this, update);
        }
    }
    updateColorPreview();
    m_tabs->setCurrentIndex(0);
    loadConfig();
}

bool Options::run()
{
    prepare();
    return exec() == QDialog::Accepted;
}

void Options::selectText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Options::selectIndex(QComboBox *box, int index)
{
    // A stored index from an older or edited file may lie outside the list:
    // the nearest entry is shown, so that Apply never writes -1 back.
    if (box->count() > 0)
        box->setCurrentIndex(qBound(0, index, box->count() - 1));
}

void Options::loadConfig()
{
    m_confirmExit->setChecked(key("confirm_close").toBool());
    m_confirmDelete->setChecked(key("confirm_delete").toBool());
    selectIndex(m_cacheMode, key("cache_type").toInt());
    m_cacheCompression->setChecked(key("cache_compression").toBool());
    m_backupLoad->setChecked(key("backup_onload").toBool());
    m_confirmPalSave->setChecked(key("ask_save_palettes").toBool());
    m_fileW->setChecked(key("enable_file_watcher").toBool());
    m_sortFiles->setChecked(key("sort_file_names").toBool());
    m_saveOMod->setChecked(key("save_only_modified").toBool());

    // Lists are refilled with their handlers quiet: a refill must neither
    // switch the current colour set nor read a preset half-way.
    m_ready = false;
    {
        const QSignalBlocker b1(m_langName), b2(m_preset), b3(m_iconset), b4(m_stylesheet), b5(m_colorset);
        m_langName->clear();
        if (QLanguageManager *languages = QLanguageManager::instance())
            for (int i = 0; i < languages->count(); ++i)
                m_langName->addItem(languages->info(i).name);
        m_colorset->clear();
        if (QColorsetManager *colors = QColorsetManager::instance())
            for (int i = 0; i < colors->count(); ++i)
                m_colorset->addItem(colors->name(i));
        m_preset->clear();
        if (QPresetManager *presets = QPresetManager::instance())
            m_preset->addItems(presets->names());
        m_iconset->clear();
        if (QIconsetManager *icons = QIconsetManager::instance())
            for (int i = 0; i < icons->count(); ++i)
                m_iconset->addItem(icons->name(i));
        m_stylesheet->clear();
        if (QStylesheetManager *styles = QStylesheetManager::instance())
            for (int i = 0; i < styles->count(); ++i)
                m_stylesheet->addItem(styles->name(i));
        const QLanguageManager *languages = QLanguageManager::instance();
        m_langName->setCurrentIndex(languages ? languages->indexOf(key("language").toString()) : -1);
        selectText(m_preset, key("preset").toString());
    }
    m_ready = true;
    m_langAuthor->setText(tr("Author:"));
    m_langContact->setText(tr("Contact:"));
    on_langName_currentIndexChanged(m_langName->currentIndex());
    on_preset_currentIndexChanged(m_preset->currentIndex());
    m_ready = false;
    {
        const QSignalBlocker b1(m_iconset), b2(m_stylesheet), b3(m_colorset);
        const QString icons = key("iconset").toString();
        if (!icons.isEmpty())
            selectText(m_iconset, icons);
        const QString style = key("stylesheet").toString();
        if (!style.isEmpty())
            selectText(m_stylesheet, style);
        const QString colors = key("colorset").toString();
        if (colors == QLatin1String("Custom"))
            m_colorset->setCurrentIndex(0);
        else if (!colors.isEmpty())
            selectText(m_colorset, colors);
    }
    m_ready = true;
    on_colorset_currentIndexChanged(m_colorset->currentIndex());

    m_ogl->setChecked(key("use_opengl").toBool());
    selectIndex(m_onionEffect, key("onion_effect").toInt());
    m_onionOpac->setValue(key("onion_opacity").toInt());
    const int cross = key("crosshair_type").toInt() & 0xff;
    (cross == 1 ? m_crossMod : cross == 2 ? m_crossCustom : m_crossDef)->setChecked(true);
    m_crossSpr->setText(key("crosshair_sprite").toString());
    m_crossAir->setText(key("crosshair_animation").toString());
    m_crossEx->setText(key("crosshair_extra").toString());
    m_clsnOpc->setValue(key("clsn_opacity").toInt());
    const int bk = key("background_type").toInt() & 0xff;
    m_bk[bk >= 1 && bk <= 5 ? bk - 1 : 5]->setChecked(true);
    m_bkX->setValue(key("background_x").toInt());
    m_bkY->setValue(key("background_y").toInt());
    m_bkFile->setText(key("background_file").toString());
    m_clnsAxis->setChecked(key("clsn_over_axis").toBool());
    m_sprGuides->setChecked(key("sprite_over_guides").toBool());
    selectIndex(m_zoomMode, key("zoom_mode").toInt());
    selectIndex(m_zoomCenter, key("zoom_center").toInt());
    m_revAxis->setChecked(key("reverse_spr_axis").toBool());

    selectIndex(m_codePage, key("default_codepage").toInt());
    m_fontName->setCurrentFont(QFont(key("font_name").toString()));
    m_fontSize->setValue(key("font_size").toInt());
    m_lineNum->setChecked(key("code_line_numbers").toBool());
    m_highLine->setChecked(key("code_highlight_line").toBool());
    m_highBlock->setChecked(key("code_highlight_blocks").toBool());
    m_foldMark->setChecked(key("code_folding_markers").toBool());
    m_parenMatch->setChecked(key("code_paren_matching").toBool());
    m_lineNav->setChecked(key("auto_expand_tree").toBool());
}

void Options::storeFollowing(const char *name, const QString &shown, const QString &presetOwn)
{
    QVariant &value = key(name);
    if (shown == value.toString())
        return;
    value = shown == presetOwn ? QString() : shown;
}

void Options::storeConfig()
{
    key("enable_file_watcher") = m_fileW->isChecked();
    key("confirm_close") = m_confirmExit->isChecked();
    key("confirm_delete") = m_confirmDelete->isChecked();
    key("cache_type") = m_cacheMode->currentIndex();
    key("cache_compression") = m_cacheCompression->isChecked();
    key("backup_onload") = m_backupLoad->isChecked();
    key("ask_save_palettes") = m_confirmPalSave->isChecked();
    key("sort_file_names") = m_sortFiles->isChecked();
    key("save_only_modified") = m_saveOMod->isChecked();
    const QLanguageManager *languages = QLanguageManager::instance();
    key("language") = languages ? languages->folder(m_langName->currentIndex()) : QString();
    // A preset that is no longer listed keeps the stored name.
    if (m_preset->currentIndex() >= 0)
        key("preset") = m_preset->currentText();
    storeFollowing("iconset", m_iconset->currentText(), m_presetIconset);
    storeFollowing("stylesheet", m_stylesheet->currentText(), m_presetStylesheet);
    QColorsetManager *colors = QColorsetManager::instance();
    if (colors && m_colorset->currentIndex() == 0) {
        key("colorset") = QStringLiteral("Custom");
        if (!colors->save(colors->writableFolder() + QStringLiteral("/Custom.xml"), false))
            QUserPrompt::instance()->warning(tr("Options"), colors->errorString());
    } else {
        storeFollowing("colorset", m_colorset->currentText(), m_presetColorset);
    }

    key("use_opengl") = m_ogl->isChecked();
    key("onion_effect") = m_onionEffect->currentIndex();
    key("onion_opacity") = m_onionOpac->value();
    key("crosshair_type") = m_crossMod->isChecked() ? 1 : m_crossCustom->isChecked() ? 2 : 0;
    key("crosshair_sprite") = m_crossSpr->text();
    key("crosshair_animation") = m_crossAir->text();
    key("crosshair_extra") = m_crossEx->text();
    key("clsn_over_axis") = m_clnsAxis->isChecked();
    key("sprite_over_guides") = m_sprGuides->isChecked();
    key("zoom_mode") = m_zoomMode->currentIndex();
    key("zoom_center") = m_zoomCenter->currentIndex();
    key("clsn_opacity") = m_clsnOpc->value();
    key("reverse_spr_axis") = m_revAxis->isChecked();
    key("default_codepage") = m_codePage->currentIndex();
    key("font_name") = m_fontName->currentFont().family();
    key("font_size") = m_fontSize->value();
    key("code_line_numbers") = m_lineNum->isChecked();
    key("code_highlight_line") = m_highLine->isChecked();
    key("code_highlight_blocks") = m_highBlock->isChecked();
    key("code_folding_markers") = m_foldMark->isChecked();
    key("code_paren_matching") = m_parenMatch->isChecked();
    key("auto_expand_tree") = m_lineNav->isChecked();
    int bk = 0;
    for (int i = 0; i < 5; ++i)
        if (m_bk[i]->isChecked())
            bk = i + 1;
    key("background_type") = bk;
    key("background_x") = m_bkX->value();
    key("background_y") = m_bkY->value();
    key("background_file") = m_bkFile->text();
}

void Options::apply()
{
    storeConfig();
    emit applied();
}

void Options::loadDefaults()
{
    settings().loadDefaults();
    loadConfig();
    forceColorset();
}

void Options::forceColorset()
{
    QColorsetManager *colors = QColorsetManager::instance();
    if (!colors)
        return;
    const QString name = key("colorset").toString();
    colors->load(name.isEmpty() ? m_presetColorset : name, true);
}

void Options::on_langName_currentIndexChanged(int index)
{
    const QLanguageManager *languages = QLanguageManager::instance();
    if (!m_ready || !languages || index < 0 || index >= languages->count())
        return;
    m_langAuthor->setText(tr("Author:") + QLatin1Char(' ') + languages->info(index).author);
    m_langContact->setText(tr("Contact:") + QLatin1Char(' ') + languages->info(index).contact);
}

void Options::on_preset_currentIndexChanged(int index)
{
    if (!m_ready || index < 0)
        return;
    const QString name = m_preset->itemText(index);
    QFile file(m_appDir + QStringLiteral("/presets/") + name + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("preset"))
        return;
    const auto own = [&reader](const char *attribute) {
        const QString value = reader.attributes().value(QLatin1String(attribute)).toString();
        return value.isEmpty() ? QStringLiteral("Classic") : value;
    };
    m_presetIconset = own("iconset");
    m_presetStylesheet = own("stylesheet");
    m_presetColorset = own("colorset");
    selectText(m_iconset, m_presetIconset);
    selectText(m_stylesheet, m_presetStylesheet);
    selectText(m_colorset, m_presetColorset);
}

void Options::on_colorset_currentIndexChanged(int index)
{
    QColorsetManager *colors = QColorsetManager::instance();
    if (!m_ready || !colors || index < 0)
        return;
    // Entry 0 is the user's own set, stored as "Custom.xml" whatever the
    // caption's language.
    colors->load(index == 0 ? QStringLiteral("Custom") : m_colorset->itemText(index), false);
}

void Options::updateColorPreview()
{
    const QColorsetManager *colors = QColorsetManager::instance();
    if (!colors)
        return;
    // The list shows the roles on the set's own editor background, below
    // the last row too.
    QPalette pal = m_colors->palette();
    pal.setColor(QPalette::Base,
                 colors->colors().value(QStringLiteral("editor_base"), QColorsetEntry{QColor(Qt::white), false, false}).color);
    m_colors->setPalette(pal);
}

void Options::switchToCustom()
{
    m_ready = false;
    {
        const QSignalBlocker block(m_colorset);
        m_colorset->setCurrentIndex(0);
    }
    m_ready = true;
}

void Options::on_colors_clicked(const QModelIndex &index)
{
    QColorsetManager *colors = QColorsetManager::instance();
    if (!index.isValid() || !colors)
        return;
    const QColorsetEntry entry = colors->colors().value(QColorsetManager::colorKey(index.row()));
    // Showing a role's flags is no edit: the boxes are set without their
    // handlers, so the set list stays where it is.
    {
        const QSignalBlocker b1(m_bold), b2(m_italic);
        m_bold->setChecked(entry.bold);
        m_italic->setChecked(entry.italic);
    }
    const bool textRole = index.row() < 10;
    m_bold->setEnabled(textRole);
    m_italic->setEnabled(textRole);
}

void Options::on_bold_toggled(bool on)
{
    QColorsetManager *colors = QColorsetManager::instance();
    const QModelIndex index = m_colors->currentIndex();
    if (!colors || !index.isValid())
        return;
    colors->colors()[QColorsetManager::colorKey(index.row())].bold = on;
    emit colors->dataChanged(index, index);
    switchToCustom();
}

void Options::on_italic_toggled(bool on)
{
    QColorsetManager *colors = QColorsetManager::instance();
    const QModelIndex index = m_colors->currentIndex();
    if (!colors || !index.isValid())
        return;
    colors->colors()[QColorsetManager::colorKey(index.row())].italic = on;
    emit colors->dataChanged(index, index);
    switchToCustom();
}

void Options::on_setColor_clicked()
{
    QColorsetManager *colors = QColorsetManager::instance();
    const QModelIndex index = m_colors->currentIndex();
    if (!colors || !index.isValid())
        return;
    QColorsetEntry &entry = colors->colors()[QColorsetManager::colorKey(index.row())];
    const QColor chosen = QColorDialog::getColor(entry.color, this);
    if (!chosen.isValid())
        return;
    entry.color = chosen;
    // The editor background is the ground of every text row.
    emit colors->dataChanged(colors->index(0), colors->index(QColorsetManager::RoleCount - 1));
    switchToCustom();
}

void Options::on_colorSave_clicked()
{
    QColorsetManager *colors = QColorsetManager::instance();
    if (!colors)
        return;
    const QString path = QUserPrompt::instance()->saveFileName(tr("Save colorset"), colors->writableFolder(),
                                                               tr("Zandrel 3 Colorset (*.xml)"));
    if (path.isEmpty())
        return;
    if (!colors->save(path, true)) {
        QUserPrompt::instance()->warning(tr("Save colorset"), colors->errorString());
        return;
    }
    m_ready = false;
    {
        const QSignalBlocker block(m_colorset);
        m_colorset->clear();
        for (int i = 0; i < colors->count(); ++i)
            m_colorset->addItem(colors->name(i));
        selectText(m_colorset, colors->current());
    }
    m_ready = true;
}

int Options::selectedEngine() const
{
    const QModelIndexList rows = m_mugenList->selectionModel() ? m_mugenList->selectionModel()->selectedIndexes()
                                                               : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void Options::updateEngineButtons()
{
    const int count = m_mugenList->model() ? m_mugenList->model()->rowCount() : 0;
    const int row = selectedEngine();
    const auto enable = [this](const char *name, bool on) {
        if (auto *b = findChild<QPushButton *>(QLatin1String(name)))
            b->setEnabled(on);
    };
    enable("mugenEdit", row >= 0);
    enable("mugenDel", row >= 0);
    enable("mugenUp", row > 0);
    enable("mugenDown", row >= 0 && row < count - 1);
    enable("mugenClear", count > 0);
}

void Options::on_mugenAdd_clicked()
{
    MugenDlg dialog(this, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const MugenEntry e = dialog.engine();
    settings().add(e.name, e.executable, e.parameters, QString());
}

void Options::on_mugenEdit_clicked()
{
    const int row = selectedEngine();
    if (row < 0 || row >= settings().engines().size())
        return;
    const MugenEntry current = settings().engines().at(row);
    MugenDlg dialog(this, &current);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const MugenEntry e = dialog.engine();
    settings().replace(row, e.name, e.executable, e.parameters, QString());
    // Remove and the moves act on the engine just edited.
    m_mugenList->setCurrentIndex(settings().index(row));
}

void Options::on_mugenDel_clicked()
{
    const int row = selectedEngine();
    QMugenModel &model = settings();
    if (row < 0 || row >= model.engines().size())
        return;
    // The model removes engines only all at once: the others go back in order.
    QList<MugenEntry> kept = model.engines();
    kept.removeAt(row);
    model.clearEngines();
    for (const MugenEntry &e : std::as_const(kept))
        model.add(e.name, e.executable, e.parameters, e.icon);
}

void Options::on_mugenUp_clicked()
{
    const int row = selectedEngine();
    if (row <= 0)
        return;
    settings().moveEngine(row, row - 1);
    m_mugenList->setCurrentIndex(settings().index(row - 1));
}

void Options::on_mugenDown_clicked()
{
    const int row = selectedEngine();
    if (row < 0 || row >= settings().rowCount() - 1)
        return;
    settings().moveEngine(row + 1, row);
    m_mugenList->setCurrentIndex(settings().index(row + 1));
}

void Options::on_mugenClear_clicked()
{
    settings().clearEngines();
}

void Options::pickCrosshair()
{
    QLineEdit *target = sender() == findChild<QPushButton *>(QStringLiteral("pushButton_5")) ? m_crossSpr
                        : sender() == findChild<QPushButton *>(QStringLiteral("pushButton_6")) ? m_crossAir
                                                                                               : m_crossEx;
    const QString caption = target == m_crossEx ? tr("Extra crosshair") : tr("Sprite crosshair");
    const QString path = QUserPrompt::instance()->openFileName(caption, QString(),
                                                               tr("Portable Network Graphic (*.png)"));
    if (!path.isEmpty())
        target->setText(path);
}

void Options::pickBackground()
{
    const QString path = QUserPrompt::instance()->openFileName(tr("Background image"), QString(),
                                                               tr("Portable Network Graphic (*.png)"));
    if (!path.isEmpty())
        m_bkFile->setText(path);
}

void Options::exportConfig()
{
    const QString path = QUserPrompt::instance()->saveFileName(tr("Save configuration"), QString(),
                                                               tr("Zandrel 3 Configuration (*.zdc3)"));
    if (path.isEmpty())
        return;
    if (!settings().save(path))
        QUserPrompt::instance()->warning(tr("Save configuration"),
                                         tr("The configuration could not be written to %1.").arg(path));
}

void Options::importConfig()
{
    const QString path = QUserPrompt::instance()->openFileName(tr("Open configuration"), QString(),
                                                               tr("Zandrel 3 Configuration (*.zdc3)"));
    if (path.isEmpty())
        return;
    // Read aside first: a file that is not a configuration must leave the
    // engines and the settings as they are.
    QMugenModel &model = settings();
    QMugenModel read;
    QString damage;
    if (!read.load(path, &damage)) {
        QUserPrompt::instance()->warning(tr("Open configuration"),
                                         tr("%1 is not a configuration that can be read.").arg(path)
                                             + (damage.isEmpty() ? QString() : QLatin1Char('\n') + damage));
        return;
    }
    model.settings() = read.settings();
    model.clearEngines();
    for (const MugenEntry &e : read.engines())
        model.add(e.name, e.executable, e.parameters, e.icon);
    loadConfig();
    forceColorset();
}
