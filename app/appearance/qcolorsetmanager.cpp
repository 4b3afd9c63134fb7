/*
 * Keeps one table of colour roles and overlays it with the colours of the set file loaded last.
 * Construction only lists the folders; the colour map stays empty until load() fills it, first
 * from XML through readColors() and then from the table for whatever is missing. Editors of the
 * map change it in place, and save() writes it back in the form readColors() takes. The list model
 * draws its rows from that same map, its row numbers being positions in the table. The first
 * manager made also serves static colour lookups through a pointer private to the file.
 */
#include "appearance/qcolorsetmanager.h"

#include "core/fileutils.h"
#include "core/qxmlparser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// One row of the table below. A row's position is its model row, and data() takes rows 0 to 9 as
// syntax text with a font of their own, so a role inserted among them shifts that boundary;
// RoleCount must grow with the table.
struct RoleInfo
{
    const char *key;
    const char *caption;
    QColor builtin;
    bool bold;
    bool italic;
};

// The built-in set is the light "Classic" set shipped in the colour-set folder.
const RoleInfo roles[QColorsetManager::RoleCount] = {
    {"comment", QT_TRANSLATE_NOOP("QColorsetManager", "Comments"), QColor(0, 128, 0), false, true},
    {"block", QT_TRANSLATE_NOOP("QColorsetManager", "Block header"), QColor(0, 0, 160), true, false},
    {"number", QT_TRANSLATE_NOOP("QColorsetManager", "Number"), QColor(176, 0, 0), false, false},
    {"string", QT_TRANSLATE_NOOP("QColorsetManager", "String"), QColor(128, 0, 128), false, false},
    {"keyword", QT_TRANSLATE_NOOP("QColorsetManager", "Block parameter"), QColor(0, 0, 192), false, false},
    {"value", QT_TRANSLATE_NOOP("QColorsetManager", "Parameter literal value"), QColor(128, 64, 0), false, false},
    {"controller", QT_TRANSLATE_NOOP("QColorsetManager", "Block controller"), QColor(0, 90, 150), true, false},
    {"trigger", QT_TRANSLATE_NOOP("QColorsetManager", "Trigger"), QColor(0, 110, 110), false, false},
    {"const", QT_TRANSLATE_NOOP("QColorsetManager", "Constant"), QColor(150, 70, 0), false, false},
    {"paren", QT_TRANSLATE_NOOP("QColorsetManager", "Matched parenthesis"), QColor(200, 0, 0), true, false},
    {"paren_range", QT_TRANSLATE_NOOP("QColorsetManager", "Matched parenthesis range"), QColor(225, 235, 255), false, false},
    {"block_range", QT_TRANSLATE_NOOP("QColorsetManager", "Block range"), QColor(250, 250, 245), false, false},
    {"line", QT_TRANSLATE_NOOP("QColorsetManager", "Line highlight"), QColor(255, 255, 204), false, false},
    {"back_start", QT_TRANSLATE_NOOP("QColorsetManager", "Background start"), QColor(192, 192, 192), false, false},
    {"back_end", QT_TRANSLATE_NOOP("QColorsetManager", "Background end"), QColor(255, 255, 255), false, false},
    {"clsn1", QT_TRANSLATE_NOOP("QColorsetManager", "CLSN 1"), QColor(220, 0, 0), false, false},
    {"clsn2", QT_TRANSLATE_NOOP("QColorsetManager", "CLSN 2"), QColor(0, 0, 220), false, false},
    {"clsn1def", QT_TRANSLATE_NOOP("QColorsetManager", "CLSN 1 Default"), QColor(150, 0, 90), false, false},
    {"clsn2def", QT_TRANSLATE_NOOP("QColorsetManager", "CLSN 2 Default"), QColor(0, 110, 40), false, false},
    // The code editor's own ground and plain text: a dark set must bring
    // both, or its pale syntax colours would stand on the window's white.
    {"editor_base", QT_TRANSLATE_NOOP("QColorsetManager", "Editor background"), QColor(255, 255, 255), false, false},
    {"editor_text", QT_TRANSLATE_NOOP("QColorsetManager", "Editor text"), QColor(0, 0, 0), false, false},
};

// Kept untranslated because rescan() compares it with file names; customName() translates it for
// display.
const char *const customText = QT_TRANSLATE_NOOP("QColorsetManager", "Custom");

QColorsetManager *programColorsets = nullptr;

} // namespace

namespace {

double relativeLuminance(const QColor &color)
{
    auto channel = [](double v) {
        v /= 255.0;
        // Undoes the sRGB curve, which is linear near black and a power above it, since luminance
        // adds up only over linear light.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black gives (1 + 0.05) / (0 +
    // 0.05) = 21. Larger over smaller makes the order of the arguments irrelevant.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor contrastingTextColor(const QColor &background)
{
    // The weights add up to 1000, so the result stays within 0 to 255. Pure green (0, 128, 0)
    // gives 75 and takes white text; grey (192, 192, 192) gives 192 and takes black.
    const int brightness = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return brightness < 131 ? QColor(Qt::white) : QColor(Qt::black);
}

QColorsetManager::QColorsetManager(const QString &folder, const QString &userFolder, QObject *parent)
    : QAbstractListModel(parent)
    , m_folders(folder, userFolder)
{
    // A later manager doesn't displace the first, so a second one can exist without changing what
    // roleColor() answers.
    if (!programColorsets)
        programColorsets = this;
    rescan();
}

QColorsetManager::~QColorsetManager()
{
    // Only the registered manager clears the pointer; destroying another leaves the program-wide
    // one in place.
    if (programColorsets == this)
        programColorsets = nullptr;
}

QColorsetManager *QColorsetManager::instance()
{
    return programColorsets;
}

QColor QColorsetManager::roleColor(const char *role)
{
    if (QColorsetManager *colors = instance()) {
        // colors() is the editable map here; constFind() and constEnd() look it up without
        // detaching a shared copy.
        const auto it = colors->colors().constFind(QString::fromLatin1(role));
        if (it != colors->colors().constEnd())
            return it->color;
    }
    return QColor(Qt::black);
}

QString QColorsetManager::customName() const
{
    return QCoreApplication::translate("QColorsetManager", customText);
}

void QColorsetManager::rescan()
{
    // The translated entry takes row 0 whether or not a file stands behind it.
    m_names = QStringList{customName()};
    // Only the files load() can read: "name.xml".
    for (const QString &fileName : m_folders.fileNames(QStringLiteral(".xml"))) {
        const QString base = fileName.chopped(4);
        // A file called Custom.xml is already represented by row 0, so it isn't listed twice.
        if (base == QLatin1String(customText))
            continue;
        m_names.append(base);
    }
}

QString QColorsetManager::name(int row) const
{
    return row >= 0 && row < m_names.size() ? m_names.at(row) : QString();
}

QString QColorsetManager::colorKey(int row)
{
    return row >= 0 && row < RoleCount ? QLatin1String(roles[row].key) : QString();
}

QString QColorsetManager::colorCaption(int row)
{
    return row >= 0 && row < RoleCount ? QCoreApplication::translate("QColorsetManager", roles[row].caption)
                                       : QString();
}

QMap<QString, QColorsetEntry> QColorsetManager::builtinColors()
{
    QMap<QString, QColorsetEntry> colors;
    for (const RoleInfo &role : roles)
        colors.insert(QLatin1String(role.key), QColorsetEntry{role.builtin, role.bold, role.italic});
    return colors;
}

void QColorsetManager::fillMissingRoles()
{
    for (const RoleInfo &role : roles) {
        const QString key = QLatin1String(role.key);
        // An invalid colour counts as missing too: a file value such as "300,0,0" passes the
        // pattern in readColors(), but QColor rejects it. The whole entry is then replaced, bold
        // and italic included.
        if (!m_colors.contains(key) || !m_colors.value(key).color.isValid())
            m_colors.insert(key, QColorsetEntry{role.builtin, role.bold, role.italic});
    }
}

bool QColorsetManager::readColors(QIODevice *device, QMap<QString, QColorsetEntry> &colors, QString *xmlError)
{
    // One to three digits each, with no spaces: "0,128,0" matches, "0, 128, 0" doesn't and its
    // element is skipped. The range up to 255 isn't checked here.
    static const QRegularExpression valuePattern(QStringLiteral("^(\\d{1,3})\\,(\\d{1,3})\\,(\\d{1,3})$"));
    if (xmlError)
        xmlError->clear();
    QXmlParser parser(device);
    if (!parser.readNextElement("colors"))
        return false;
    while (!parser.reader.atEnd() && !parser.reader.hasError()) {
        parser.readNext();
        if (parser.token != QXmlStreamReader::StartElement || parser.reader.name() != QLatin1String("color"))
            continue;
        const QXmlStreamAttributes attributes = parser.reader.attributes();
        const QRegularExpressionMatch match = valuePattern.match(attributes.value(QLatin1String("value")));
        if (!match.hasMatch())
            continue;
        QColorsetEntry entry;
        entry.color = QColor(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // Anything but the exact text "true", a missing attribute included, reads as false.
        entry.bold = attributes.value(QLatin1String("bold")) == QLatin1String("true");
        entry.italic = attributes.value(QLatin1String("italic")) == QLatin1String("true");
        // Names aren't checked against the roles, so an unknown one stays in the map and is
        // written out again by save(). Of two elements with one name, the later wins.
        colors.insert(attributes.value(QLatin1String("name")).toString(), entry);
    }
    if (xmlError)
        *xmlError = parser.errorText();
    if (parser.reader.hasError())
        parser.showError();
    // Still true after an XML error, so load() keeps the entries read before it.
    return true;
}

bool QColorsetManager::load(const QString &name, bool force)
{
    // Returning here keeps edits made in memory to the current set; force drops them and reads the
    // file again.
    if (!force && name == m_current)
        return true;
    // The map is emptied and refilled inside one model reset, so views ask again only once it is
    // complete. Both outcomes must reach endResetModel().
    beginResetModel();
    m_colors.clear();
    bool loaded = false;
    // A name is a file of the folder, never a path elsewhere.
    const QString path = QLayeredFolder::isPlainName(name) ? m_folders.find(name + QLatin1String(".xml")) : QString();
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QMap<QString, QColorsetEntry> read;
            if (readColors(&file, read, nullptr)) {
                m_colors = read;
                m_current = name;
                loaded = true;
            }
        }
    }
    fillMissingRoles();
    endResetModel();
    return loaded;
}

bool QColorsetManager::save(const QString &path, bool makeCurrent)
{
    m_error.clear();
    // Writes to a temporary file that replaces path only on commit, so leaving early keeps the old
    // file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("colors"));
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
        const QColor &color = it.value().color;
        writer.writeStartElement(QStringLiteral("color"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("value"),
                              QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue()));
        // These roles are plain fills, for which weight and slant mean nothing; read back, the
        // absent attributes give false.
        if (!it.key().contains(QLatin1String("line")) && !it.key().contains(QLatin1String("_range"))) {
            writer.writeAttribute(QStringLiteral("bold"), it.value().bold ? QStringLiteral("true") : QStringLiteral("false"));
            writer.writeAttribute(QStringLiteral("italic"), it.value().italic ? QStringLiteral("true") : QStringLiteral("false"));
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    QString reason;
    bool written = false;
    if (writer.hasError()) {
        // With a writer error the commit is skipped, so a partly written document can't replace
        // the good file.
        reason = file.errorString();
        file.cancelWriting();
    } else {
        written = commitSaveFile(file, &reason);
    }
    if (!written) {
        m_error = reason.isEmpty() ? tr("The file could not be written whole.") : reason;
        return false;
    }
    if (makeCurrent) {
        // Strips only the last suffix, as rescan() does: "my.dark.xml" becomes "my.dark", the name
        // load() finds it by.
        m_current = QFileInfo(path).completeBaseName();
        rescan();
    }
    return true;
}

int QColorsetManager::rowCount(const QModelIndex &parent) const
{
    // A flat list: the roles have no children.
    return parent.isValid() ? 0 : RoleCount;
}

QVariant QColorsetManager::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // Before the first load() the map is empty, so the rows exist but show nothing.
    if (!index.isValid() || row < 0 || row >= RoleCount || row >= m_colors.size())
        return QVariant();
    const QColor color = m_colors.value(colorKey(row)).color;
    // Text colours are shown as the editor paints them: on the set's own
    // background; fills and the background itself as fills.
    const bool text = row <= 9 || colorKey(row) == QLatin1String("editor_text");
    switch (role) {
    case Qt::DisplayRole:
        return colorCaption(row);
    case Qt::ForegroundRole:
        // A text role is painted in its own colour; a fill gets white or black, whichever stands
        // out on it.
        return text ? color : contrastingTextColor(color);
    case Qt::BackgroundRole:
        return text ? m_colors.value(QStringLiteral("editor_base"), QColorsetEntry{QColor(Qt::white), false, false}).color
                    : color;
    case Qt::FontRole: {
        // Later rows, "editor_text" among them, keep the view's own font.
        if (row > 9)
            return QVariant();
        QFont font;
        font.setBold(m_colors.value(colorKey(row)).bold);
        font.setItalic(m_colors.value(colorKey(row)).italic);
        return font;
    }
    default:
        return QVariant();
    }
}
