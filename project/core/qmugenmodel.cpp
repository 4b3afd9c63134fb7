/*
 * Keeps the program's settings as a map from key to value and the engine installations as the rows
 * of a list model. The two meet only in the file: save() writes the engines into the map as
 * numbered "mugen_" keys and then stores the whole map as XML, and load() reads the map back and
 * rebuilds engines from those keys. In between, m_engines is what counts, and changing such a key
 * in the map does not change a row. A single program-wide model, reached through instance() or
 * setting(), serves all callers.
 */
#include "core/qmugenmodel.h"

#include "core/fileutils.h"
#include "core/qxmlparser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

// Not owned: it points to the first model constructed while no other held the place, and is null
// again once that model is destroyed.
QMugenModel *programModel = nullptr;
QString writableFolderOverride;

// The configuration file keeps at most this many engines.
const int maxStoredEngines = 50;

// Keys with this prefix belong to the engine list: save() erases them all before writing the
// current engines, so no ordinary setting may start with it.
const QString enginePrefix = QStringLiteral("mugen_");

// engineKey(0, "exe") gives "mugen_0_exe".
QString engineKey(int index, const char *field)
{
    return QStringLiteral("mugen_%1_%2").arg(index).arg(QLatin1String(field));
}

} // namespace

QMugenModel::QMugenModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // A further model, made while one is registered, stays private to its creator.
    if (!programModel)
        programModel = this;
    loadDefaults();
}

QMugenModel::~QMugenModel()
{
    if (programModel == this)
        programModel = nullptr;
}

QMugenModel *QMugenModel::instance()
{
    if (!programModel) {
        static QMugenModel standIn;
        if (!programModel)
            programModel = &standIn;
    }
    return programModel;
}

QString QMugenModel::programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString QMugenModel::writableFolder()
{
    if (!writableFolderOverride.isEmpty())
        return writableFolderOverride;
    // Never the program folder, even when it is writable: a rebuild or a
    // reinstall would wipe the files there, and every user of a shared
    // install would share them.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The folder may not exist on a first start, and files could not be created in it then. An
    // overriding folder is returned above as it is, without being made.
    QDir().mkpath(user);
    return user;
}

void QMugenModel::setWritableFolder(const QString &folder)
{
    writableFolderOverride = folder;
}

int QMugenModel::rowCount(const QModelIndex &) const
{
    return int(m_engines.size());
}

QVariant QMugenModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_engines.size())
        return QVariant();
    const MugenEntry &entry = m_engines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case Qt::DecorationRole:
        // An icon file that went away shows the engine image rather than a gap.
        return QIcon(entry.icon.isEmpty() || !QFileInfo(entry.icon).isFile()
                         ? QStringLiteral(":/imgs/Imgs/mugen.png") : entry.icon);
    default:
        return QVariant();
    }
}

void QMugenModel::loadDefaults()
{
    // Drops unknown keys and the stored engine keys as well, so the next save() writes only
    // defaults, later changes and the rows of m_engines.
    m_settings.clear();
    const QString empty;
    QMap<QString, QVariant> &s = m_settings;
    // The value types here hold only until a file is loaded, since load() replaces them with text.
    // Readers therefore convert with toBool(), toInt() or toString() rather than rely on the
    // stored type.
    s.insert(QStringLiteral("language"), QStringLiteral("en-us"));
    s.insert(QStringLiteral("preset"), QStringLiteral("Classic"));
    s.insert(QStringLiteral("iconset"), empty);
    s.insert(QStringLiteral("stylesheet"), empty);
    s.insert(QStringLiteral("colorset"), empty);
    s.insert(QStringLiteral("use_opengl"), false);
    s.insert(QStringLiteral("zoom_level"), 2);
    s.insert(QStringLiteral("main_axis_x"), 150);
    s.insert(QStringLiteral("main_axis_y"), 250);
    s.insert(QStringLiteral("zoom_mode"), 1);
    // An integer here, a boolean once the Options dialog stored it; readers
    // take it as a boolean.
    s.insert(QStringLiteral("save_only_modified"), 1);
    s.insert(QStringLiteral("cache_type"), 0);
    s.insert(QStringLiteral("cache_compression"), true);
    s.insert(QStringLiteral("undo_limit"), 64);
    s.insert(QStringLiteral("max_history"), 30);
    s.insert(QStringLiteral("onion_effect"), 1);
    s.insert(QStringLiteral("onion_opacity"), 100);
    s.insert(QStringLiteral("thumb_size"), 64);
    s.insert(QStringLiteral("switch_to_imgpal"), true);
    s.insert(QStringLiteral("confirm_delete"), true);
    s.insert(QStringLiteral("confirm_close"), true);
    s.insert(QStringLiteral("confirm_editimg"), true);
    s.insert(QStringLiteral("show_addsprite_dialog"), true);
    s.insert(QStringLiteral("show_addsound_dialog"), true);
    s.insert(QStringLiteral("show_addpalette_dialog"), true);
    s.insert(QStringLiteral("backup_onload"), false);
    s.insert(QStringLiteral("ask_save_palettes"), true);
    s.insert(QStringLiteral("show_trans_color"), false);
    s.insert(QStringLiteral("sort_file_names"), true);
    s.insert(QStringLiteral("enable_file_watcher"), false);
    s.insert(QStringLiteral("show_spr_cross"), true);
    s.insert(QStringLiteral("show_anim_cross"), true);
    s.insert(QStringLiteral("show_left_panel"), true);
    s.insert(QStringLiteral("show_right_panel"), true);
    s.insert(QStringLiteral("show_sctrl_list"), true);
    s.insert(QStringLiteral("show_rulers"), true);
    s.insert(QStringLiteral("show_clsn1"), true);
    s.insert(QStringLiteral("show_clsn2"), true);
    s.insert(QStringLiteral("show_clsn_def1"), true);
    s.insert(QStringLiteral("show_clsn_def2"), true);
    s.insert(QStringLiteral("background_type"), 1);
    s.insert(QStringLiteral("background_x"), -213);
    s.insert(QStringLiteral("background_y"), -208);
    s.insert(QStringLiteral("background_file"), empty);
    s.insert(QStringLiteral("crosshair_type"), 0);
    s.insert(QStringLiteral("crosshair_sprite"), empty);
    s.insert(QStringLiteral("crosshair_animation"), empty);
    s.insert(QStringLiteral("crosshair_extra"), empty);
    s.insert(QStringLiteral("default_codepage"), 0);
    s.insert(QStringLiteral("font_name"), QStringLiteral("Courier"));
    s.insert(QStringLiteral("font_size"), 10);
    s.insert(QStringLiteral("code_line_numbers"), true);
    s.insert(QStringLiteral("code_highlight_line"), true);
    s.insert(QStringLiteral("code_highlight_blocks"), false);
    s.insert(QStringLiteral("code_folding_markers"), true);
    s.insert(QStringLiteral("code_paren_matching"), true);
    s.insert(QStringLiteral("auto_expand_tree"), false);
    s.insert(QStringLiteral("window_left"), 0);
    s.insert(QStringLiteral("window_top"), 0);
    s.insert(QStringLiteral("window_width"), 580);
    s.insert(QStringLiteral("window_height"), 750);
    s.insert(QStringLiteral("window_state"), 0);
    s.insert(QStringLiteral("clsn_opacity"), 100);
}

bool QMugenModel::load(const QString &path, QString *damage)
{
    // Filling in the defaults first means that a key absent from the file, for example one written
    // by a program that did not know it, still has its value.
    loadDefaults();
    QFile file(path);
    if (!QXmlParser::openFile(file, damage))
        return false;

    QXmlParser parser(&file);
    // When the root element is not found, no setting is read and the defaults stand.
    bool result = parser.readNextElement("configuration");
    if (result) {
        QXmlStreamReader &xml = parser.reader;
        while (!xml.atEnd()) {
            parser.readNext();
            if (parser.token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("config")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                // The value arrives as text, such as "true" or "64", and QVariant converts it when
                // read. A name that occurs twice keeps its last value, and an unknown name is kept
                // and saved again.
                m_settings.insert(attributes.value(QLatin1String("name")).toString(),
                                  attributes.value(QLatin1String("value")).toString());
            }
        }
    }
    // Also a document broken before its root element counts, so that a
    // damaged configuration does not pass silently for a fresh one.
    if (parser.reader.hasError()) {
        if (damage)
            *damage = parser.errorText(false);
        result = false;
    } else if (!result && damage) {
        *damage = tr("It is not a configuration file.");
    }

    // Every index is tried: a gap left by a hand edit does not hide the
    // engines after it.
    for (int i = 0; i < maxStoredEngines; ++i) {
        // The name key alone decides whether an engine exists at this index; its value may be
        // empty.
        const QString nameKey = engineKey(i, "name");
        if (!m_settings.contains(nameKey))
            continue;
        const QString name = m_settings.value(nameKey).toString();
        // A missing field is inserted by operator[] as an invalid value and reads as empty text,
        // so an incomplete engine is still listed.
        const QString icon = m_settings[engineKey(i, "icon")].toString();
        const QString parameters = m_settings[engineKey(i, "params")].toString();
        const QString executable = m_settings[engineKey(i, "exe")].toString();
        // Appended after the rows already present: a caller that wants the file's engines alone
        // calls clearEngines() before load().
        add(name, executable, parameters, icon);
    }
    return result;
}

bool QMugenModel::save(const QString &path)
{
    // The old engine keys go first. With three engines loaded and one since removed, the keys of
    // "mugen_2_" would otherwise remain and bring a third engine back at the next load. erase()
    // returns the following entry, so the iterator advances only in the other branch.
    for (auto it = m_settings.begin(); it != m_settings.end();) {
        if (it.key().startsWith(enginePrefix))
            it = m_settings.erase(it);
        else
            ++it;
    }
    // Numbered afresh from 0 in row order, which closes gaps and lets load() restore the same
    // order.
    for (int i = 0; i < m_engines.size(); ++i) {
        const MugenEntry &entry = m_engines.at(i);
        m_settings.insert(engineKey(i, "name"), entry.name);
        m_settings.insert(engineKey(i, "exe"), entry.executable);
        m_settings.insert(engineKey(i, "icon"), entry.icon);
        m_settings.insert(engineKey(i, "params"), entry.parameters);
    }

    // QSaveFile writes to a temporary file beside the target and replaces the target only on
    // commit, so a failed write cannot leave half a configuration.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("configuration"));
    // QMap runs in key order, so the entries of the file are sorted by name.
    for (auto it = m_settings.cbegin(); it != m_settings.cend(); ++it) {
        xml.writeEmptyElement(QStringLiteral("config"));
        xml.writeAttribute(QStringLiteral("name"), it.key());
        // An invalid value is written as empty text, and so would be a type that QVariant cannot
        // turn into a string; settings must be kept to types with a text form.
        xml.writeAttribute(QStringLiteral("value"), it.value().toString());
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Without a commit the temporary file is dropped and the target stays as it was.
    if (xml.hasError()) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

QVariant &QMugenModel::operator[](const QString &key)
{
    // The reference points into the map and must not be held across loadDefaults(), load() or an
    // erased key. Even a mere read inserts a missing key, which save() then writes.
    return m_settings[key];
}

bool QMugenModel::add(const QString &name, const QString &executable, const QString &parameters,
                      const QString &icon)
{
    // The new row always goes to the end, and names are not compared, so two engines may share
    // one.
    const int row = int(m_engines.size());
    beginInsertRows(QModelIndex(), row, row);
    m_engines.append({name, executable, parameters, icon});
    endInsertRows();
    return true;
}

void QMugenModel::replace(int row, const QString &name, const QString &executable,
                          const QString &parameters, const QString &icon)
{
    if (row < 0 || row >= m_engines.size())
        return;
    // A change in place: the views keep their selection on the row.
    m_engines[row] = {name, executable, parameters, icon};
    emit dataChanged(index(row), index(row));
}

void QMugenModel::moveEngine(int from, int to)
{
    const int count = int(m_engines.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // The item model counts the destination before the move; the list after it.
    if (!beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
        return;
    m_engines.move(from, to);
    endMoveRows();
}

void QMugenModel::clearEngines()
{
    // An empty list has no last row to announce: the range would end at -1.
    if (m_engines.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_engines.size()) - 1);
    m_engines.clear();
    endRemoveRows();
}

QVariant &setting(const QString &key)
{
    return (*QMugenModel::instance())[key];
}

void setLastPath(QMap<QString, QString> &paths, const QString &key, const QString &folder)
{
    // The setting outlives the project through the configuration file, while the map belongs to
    // the caller; both get the same folder.
    setting(key) = folder;
    paths.insert(key, folder);
}
