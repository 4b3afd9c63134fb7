/*
 * Lets the user pick a language, a preset and a colour set, and edit the colours of the current
 * set. Colour edits go straight into the shared QColorsetManager and emit its dataChanged, so
 * attached views repaint before Apply is pressed. A preset moves the icon, style and colour lists,
 * and the colour list then loads its set through its own handler. After an edit the colour list
 * moves to entry 0. m_ready and the signal blockers mute the handlers where a move made by the
 * program must not load anything.
 */
#include "options/options.h"

#include "appearance/qcolorsetmanager.h"
#include "appearance/qlanguagemanager.h"
#include "core/quserprompt.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QXmlStreamReader>

// Updates the two labels alone; choosing an entry does not switch the language here. A cleared
// list reports index -1, which must not reach info().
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
    // Any other root element ends the method before a member or a list has changed.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("preset"))
        return;
    // A missing or empty attribute counts as "Classic": a preset that names only the colorset
    // "Dark" gives "Classic", "Classic" and "Dark".
    const auto own = [&reader](const char *attribute) {
        const QString value = reader.attributes().value(QLatin1String(attribute)).toString();
        return value.isEmpty() ? QStringLiteral("Classic") : value;
    };
    m_presetIconset = own("iconset");
    m_presetStylesheet = own("stylesheet");
    m_presetColorset = own("colorset");
    selectText(m_iconset, m_presetIconset);
    selectText(m_stylesheet, m_presetStylesheet);
    // m_ready is true here, so a real move of this list runs on_colorset_currentIndexChanged and
    // loads the set at once. If the entry is already selected, Qt emits nothing and no load
    // happens; a name that is not listed gives -1, which the handler ignores.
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
    // A set without an "editor_base" entry is shown on white.
    pal.setColor(QPalette::Base,
                 colors->colors().value(QStringLiteral("editor_base"), QColorsetEntry{QColor(Qt::white), false, false}).color);
    m_colors->setPalette(pal);
}

// If the list's handler ran here, it would call load("Custom") right after the edit that led to
// this call. m_ready ends up true whatever it was before, so do not call this from a stretch that
// still needs it false.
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
    // Rows 0 to 9 can be bold or italic: row 9 enables the boxes, row 10 disables them.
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
    // The entry must change before dataChanged goes out, since views read the new value in
    // response to it.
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
    // Cancelling the dialog returns an invalid colour; the entry and the set list then stay as
    // they were.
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
    // Clearing and refilling the list moves its index, and the handler would then load entry 0
    // over the set just saved. The entries follow the manager's order.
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
