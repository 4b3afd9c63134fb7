/*
 * Moves the program's settings between QMugenModel and the widgets of the options dialog. run()
 * calls prepare, which binds the lists to their models and has loadConfig fill the widgets;
 * storeConfig writes them back, and apply then emits applied. For iconset, stylesheet and colour
 * set an empty setting means that the choice follows the preset. The engine buttons, loadDefaults
 * and importConfig do not wait for apply: they change the model at once.
 */
#include "options/options.h"

#include "appearance/qcolorsetmanager.h"
#include "appearance/qiconsetmanager.h"
#include "appearance/qlanguagemanager.h"
#include "appearance/qstylesheetmanager.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "layout/qpresetmanager.h"
#include "testrun/mugendlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>

namespace {

QMugenModel &settings()
{
    return *QMugenModel::instance();
}

// Returns a reference into the model, so assigning to key(...) writes the setting in memory.
QVariant &key(const char *name)
{
    return settings()[QLatin1String(name)];
}

} // namespace

Options::~Options() = default;

// The widths come after the model because the header has no columns to size before it.
void Options::setShortcutModel(QAbstractItemModel *model)
{
    m_atalhos->setModel(model);
    if (model) {
        m_atalhos->setColumnWidth(0, 250);
        m_atalhos->setColumnWidth(1, 150);
    }
}

// Can run before each showing: comparing with the current models makes the connections only once,
// as a second set would run every handler twice.
void Options::prepare()
{
    if (m_mugenList->model() != QMugenModel::instance()) {
        m_mugenList->setModel(QMugenModel::instance());
        QAbstractItemModel *engines = m_mugenList->model();
        // Watching the selection alone is not enough: adding, removing or moving a row can change
        // whether the selected engine is the first or the last.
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

// A text that is not listed gives -1, which clears the selection instead of leaving an entry that
// looks like the stored one. Case counts: "dark" does not find "Dark".
void Options::selectText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// With three entries a stored 7 shows entry 2 and a stored -1 entry 0; an empty list is left
// alone.
void Options::selectIndex(QComboBox *box, int index)
{
    // A stored index from an older or edited file may lie outside the list:
    // the nearest entry is shown, so that Apply never writes -1 back.
    if (box->count() > 0)
        box->setCurrentIndex(qBound(0, index, box->count() - 1));
}

// Fills the widgets from the settings. The order matters for the appearance: first the lists, then
// the preset, then the stored choices that override it. Also called after defaults or an imported
// file have replaced the settings.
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
        // The blockers last to the end of this block, so neither clear() nor the first addItem,
        // which selects entry 0, reaches a handler.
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
    // Makes up for the blocked signals: each handler is called directly, once, with the final
    // index, even when that is -1.
    on_langName_currentIndexChanged(m_langName->currentIndex());
    on_preset_currentIndexChanged(m_preset->currentIndex());
    m_ready = false;
    {
        const QSignalBlocker b1(m_iconset), b2(m_stylesheet), b3(m_colorset);
        // Stored names are selected only after the preset's handler has run, so that they have the
        // last word. An empty one follows the preset, and its list is left as it stands.
        const QString icons = key("iconset").toString();
        if (!icons.isEmpty())
            selectText(m_iconset, icons);
        const QString style = key("stylesheet").toString();
        if (!style.isEmpty())
            selectText(m_stylesheet, style);
        const QString colors = key("colorset").toString();
        // Entry 0 stands for the custom set and is found by position, not by its listed text;
        // storeConfig writes "Custom" for it.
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
    // Only the low byte counts, so 257 is read as 1. Values other than 1 and 2 fall to the default
    // crosshair, so any stored number checks a button.
    const int cross = key("crosshair_type").toInt() & 0xff;
    (cross == 1 ? m_crossMod : cross == 2 ? m_crossCustom : m_crossDef)->setChecked(true);
    m_crossSpr->setText(key("crosshair_sprite").toString());
    m_crossAir->setText(key("crosshair_animation").toString());
    m_crossEx->setText(key("crosshair_extra").toString());
    m_clsnOpc->setValue(key("clsn_opacity").toInt());
    const int bk = key("background_type").toInt() & 0xff;
    // Types 1 to 5 use buttons 0 to 4 and anything else button 5: 3 checks m_bk[2], while 0 and 9
    // both check m_bk[5].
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

// Keeps a choice that follows the preset stored as empty. With "Classic" as the preset's own,
// showing "Dark" stores "Dark", and going back to "Classic" stores an empty string.
void Options::storeFollowing(const char *name, const QString &shown, const QString &presetOwn)
{
    QVariant &value = key(name);
    // An unchanged explicit choice stays explicit: a stored "Classic" is not emptied because the
    // preset names the same, so it outlasts a change of preset.
    if (shown == value.toString())
        return;
    value = shown == presetOwn ? QString() : shown;
}

// The counterpart of loadConfig: a new setting has to be added to both, or it is either not shown
// or not kept. It writes to the model in memory, except for the custom colour set, which goes to
// its own file.
void Options::storeConfig()
{
    key("enable_file_watcher") = m_fileW->isChecked();
    key("confirm_close") = m_confirmExit->isChecked();
    key("confirm_delete") = m_confirmDelete->isChecked();
    // The list index itself is the stored value, here and for the other selectIndex boxes, so
    // reordering their entries changes what existing settings mean.
    key("cache_type") = m_cacheMode->currentIndex();
    key("cache_compression") = m_cacheCompression->isChecked();
    key("backup_onload") = m_backupLoad->isChecked();
    key("ask_save_palettes") = m_confirmPalSave->isChecked();
    key("sort_file_names") = m_sortFiles->isChecked();
    key("save_only_modified") = m_saveOMod->isChecked();
    const QLanguageManager *languages = QLanguageManager::instance();
    // Stored by folder, not by the displayed name, because loadConfig looks it up with indexOf.
    // Without a language manager the setting becomes empty.
    key("language") = languages ? languages->folder(m_langName->currentIndex()) : QString();
    // A preset that is no longer listed keeps the stored name.
    if (m_preset->currentIndex() >= 0)
        key("preset") = m_preset->currentText();
    storeFollowing("iconset", m_iconset->currentText(), m_presetIconset);
    storeFollowing("stylesheet", m_stylesheet->currentText(), m_presetStylesheet);
    QColorsetManager *colors = QColorsetManager::instance();
    // The colours go to a file and the setting holds only the name. A failed save warns the user
    // but does not stop the remaining settings from being stored.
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
    // Only five buttons are asked; with none of them checked 0 remains. Button 2 gives 3, which
    // loadConfig turns back into m_bk[2].
    int bk = 0;
    for (int i = 0; i < 5; ++i)
        if (m_bk[i]->isChecked())
            bk = i + 1;
    key("background_type") = bk;
    key("background_x") = m_bkX->value();
    key("background_y") = m_bkY->value();
    key("background_file") = m_bkFile->text();
}

// Stores before the signal, because receivers may read the settings at once.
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

// An empty setting means that the colour set follows the preset, so the preset's own name is
// loaded instead. Without a manager nothing happens.
void Options::forceColorset()
{
    QColorsetManager *colors = QColorsetManager::instance();
    if (!colors)
        return;
    const QString name = key("colorset").toString();
    colors->load(name.isEmpty() ? m_presetColorset : name, true);
}

// Gives -1 when nothing is selected or the list has no model yet; callers test for it before using
// the row.
int Options::selectedEngine() const
{
    const QModelIndexList rows = m_mugenList->selectionModel() ? m_mugenList->selectionModel()->selectedIndexes()
                                                               : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// With three engines, row 0 allows Down but not Up, row 2 Up but not Down, and no selection (-1)
// leaves only Clear enabled.
void Options::updateEngineButtons()
{
    const int count = m_mugenList->model() ? m_mugenList->model()->rowCount() : 0;
    const int row = selectedEngine();
    const auto enable = [this](const char *name, bool on) {
        // Buttons are found by object name, so one renamed in the form silently drops out of this
        // handling.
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
    // A copy, not a reference into the list: the dialog holds its address while it runs.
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
    // kept is a copy taken before clearEngines empties the model. Removing row 1 of A, B, C puts
    // back A and C.
    kept.removeAt(row);
    model.clearEngines();
    for (const MugenEntry &e : std::as_const(kept))
        model.add(e.name, e.executable, e.parameters, e.icon);
}

void Options::on_mugenUp_clicked()
{
    const int row = selectedEngine();
    // Covers both no selection (-1) and the first row, which has nothing above it.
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
    // Moves the lower neighbour up instead of this engine down: with A, B, C and row 0, B goes to
    // row 0 and A ends in row 1, which is selected next.
    settings().moveEngine(row + 1, row);
    m_mugenList->setCurrentIndex(settings().index(row + 1));
}

void Options::on_mugenClear_clicked()
{
    settings().clearEngines();
}

// One slot for several buttons, told apart by sender(), so it has to be reached through a button's
// signal. A sender other than the two named ones means the extra crosshair.
void Options::pickCrosshair()
{
    QLineEdit *target = sender() == findChild<QPushButton *>(QStringLiteral("pushButton_5")) ? m_crossSpr
                        : sender() == findChild<QPushButton *>(QStringLiteral("pushButton_6")) ? m_crossAir
                                                                                               : m_crossEx;
    const QString caption = target == m_crossEx ? tr("Extra crosshair") : tr("Sprite crosshair");
    const QString path = QUserPrompt::instance()->openFileName(caption, QString(),
                                                               tr("Portable Network Graphic (*.png)"));
    // An empty path means that no file was chosen, and the field keeps its text.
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

// Writes the settings as the model holds them; changes made in the widgets are included only once
// storeConfig has run.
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
    // Without this refill the widgets would still show the old values, and the next apply would
    // write them over the imported ones.
    loadConfig();
    forceColorset();
}
