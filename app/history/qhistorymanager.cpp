#include "history/qhistorymanager.h"

#include "core/fileutils.h"
#include "core/qmugenmodel.h"
#include "core/quserprompt.h"
#include "core/qxmlparser.h"
#include "widgets/menumnemonics.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QSaveFile>
#include <QXmlStreamWriter>

QString QHistoryManager::Entry::text() const
{
    return name.isEmpty() ? QFileInfo(file).completeBaseName() : name;
}

QHistoryManager::QHistoryManager(QMenu *menu, const QString &path)
    : m_menu(menu)
    , m_path(path)
{
}

QHistoryManager::~QHistoryManager() = default;

int QHistoryManager::maximum()
{
    return qMax(0, setting(QStringLiteral("max_history")).toInt());
}

void QHistoryManager::trim(int count)
{
    while (m_files.size() > count) {
        m_files.removeLast();
        m_names.removeLast();
    }
}

bool QHistoryManager::load(QString *damage)
{
    QString why;
    const bool read = readFile(why);
    if (damage)
        *damage = why;
    return read;
}

bool QHistoryManager::readFile(QString &damage)
{
    QFile file(m_path);
    if (!QXmlParser::openFile(file, &damage))
        return false;
    QXmlParser parser(&file);
    if (!parser.readNextElement("history")) {
        damage = parser.reader.hasError() ? parser.errorText(false) : tr("It is not a list of recent files.");
        return false;
    }

    QStringList files;
    QStringList names;
    QXmlStreamReader &xml = parser.reader;
    while (!xml.atEnd()) {
        parser.readNext();
        if (parser.token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("entry"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString path = attributes.value(QLatin1String("file")).toString();
        // An entry without a file opens nothing; a file listed twice by a
        // hand edit is shown once.
        if (path.isEmpty() || files.contains(path))
            continue;
        files.append(path);
        names.append(attributes.value(QLatin1String("name")).toString());
    }
    // A file broken half-way is no history: what came before the break may
    // be anything.
    if (xml.hasError()) {
        damage = parser.errorText(false);
        return false;
    }

    m_files = files;
    m_names = names;
    trim(maximum());
    rebuildMenu();
    return true;
}

bool QHistoryManager::save()
{
    QSaveFile file(m_path);
    bool written = file.open(QIODevice::WriteOnly);
    QString reason = written ? QString() : file.errorString();
    if (written) {
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("history"));
        for (int i = 0; i < m_files.size(); ++i) {
            xml.writeStartElement(QStringLiteral("entry"));
            xml.writeAttribute(QStringLiteral("name"), m_names.at(i));
            xml.writeAttribute(QStringLiteral("file"), m_files.at(i));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        if (xml.hasError()) {
            reason = file.errorString();
            file.cancelWriting();
            written = false;
        } else {
            written = commitSaveFile(file, &reason);
        }
    }
    if (!written) {
        QUserPrompt::instance()->warning(
                tr("Warning!"), tr("The list of recent files could not be saved to '%1': %2").arg(m_path, reason));
    }
    return written;
}

QList<QHistoryManager::Entry> QHistoryManager::entries() const
{
    QList<Entry> list;
    for (int i = 0; i < m_files.size(); ++i)
        list.append({m_files.at(i), m_names.at(i)});
    return list;
}

void QHistoryManager::rebuildMenu()
{
    if (!m_menu)
        return;
    // The rebuild may run inside the signal of one of these actions (an
    // entry removed or an opened project moved up): they go later.
    const QList<QAction *> old = m_menu->actions();
    for (QAction *action : old) {
        m_menu->removeAction(action);
        if (action->parent() == m_menu)
            action->deleteLater();
    }
    // Projects of one name from different folders are told apart by the
    // path in the entry's tip (shown in the menu and in the status bar).
    m_menu->setToolTipsVisible(true);
    QAction *openAll = new QAction(tr("&Open all"), m_menu);
    QAction *clear = new QAction(tr("&Clear"), m_menu);
    // The entries are numbered as desktop programs number their recent
    // files; past the tenth an entry takes a letter of its name that the
    // menu's other entries leave free.
    QSet<QChar> taken{QChar(u'0'), QChar(u'1'), QChar(u'2'), QChar(u'3'), QChar(u'4'),
                      QChar(u'5'), QChar(u'6'), QChar(u'7'), QChar(u'8'), QChar(u'9')};
    for (const QAction *fixed : {openAll, clear}) {
        const QKeySequence key = QKeySequence::mnemonic(fixed->text());
        if (!key.isEmpty())
            taken.insert(key.toString().back().toLower());
    }
    const QList<Entry> list = entries();
    for (int i = 0; i < list.size(); ++i) {
        const Entry &entry = list.at(i);
        QString name = entry.text();
        if (i < 9)
            name = QStringLiteral("&%1 %2").arg(i + 1).arg(name.replace(QLatin1Char('&'), QStringLiteral("&&")));
        else if (i == 9)
            name = QStringLiteral("1&0 %1").arg(name.replace(QLatin1Char('&'), QStringLiteral("&&")));
        else
            name = withMnemonic(name, taken);
        QAction *action = m_menu->addAction(name);
        const QString tip = QDir::toNativeSeparators(entry.file);
        action->setToolTip(tip);
        action->setStatusTip(tip);
        action->setData(entry.file);
        connect(action, &QAction::triggered, this, &QHistoryManager::actionTriggered);
    }
    m_menu->addSeparator();
    m_menu->addAction(openAll);
    m_menu->addAction(clear);
    connect(openAll, &QAction::triggered, this, &QHistoryManager::allTriggered);
    connect(clear, &QAction::triggered, this, &QHistoryManager::clearTriggered);
}

void QHistoryManager::add(const QString &file, const QString &name)
{
    if (!m_enabled)
        return;
    const int limit = maximum();
    const int found = int(m_files.indexOf(file));
    if (found >= 0) {
        m_files.removeAt(found);
        m_names.removeAt(found);
    }
    // Trimmed down to the limit every time, so that a limit lowered in the
    // options takes hold at the next opened project.
    trim(qMax(0, limit - 1));
    if (limit > 0) {
        m_files.prepend(file);
        m_names.prepend(name);
    }
    rebuildMenu();
}

void QHistoryManager::rename(const QString &file, const QString &name)
{
    const int found = int(m_files.indexOf(file));
    if (found < 0)
        return;
    m_names[found] = name;
    rebuildMenu();
}

void QHistoryManager::openEntry(const QString &file)
{
    if (QFileInfo::exists(file)) {
        emit entryTriggered(file);
        return;
    }
    const QUserPrompt::Button answer = QUserPrompt::instance()->question(
            tr("File not found!"),
            tr("The file '%1' doesn't exists. Do you want to remove it from the history?").arg(file),
            QUserPrompt::Yes | QUserPrompt::No, QUserPrompt::Yes);
    if (answer != QUserPrompt::Yes)
        return;
    const int found = int(m_files.indexOf(file));
    if (found >= 0) {
        m_files.removeAt(found);
        m_names.removeAt(found);
        rebuildMenu();
    }
}

void QHistoryManager::clearTriggered()
{
    m_files.clear();
    m_names.clear();
    rebuildMenu();
}

void QHistoryManager::allTriggered()
{
    // The projects opened here would move to the top one after another.
    m_enabled = false;
    const QStringList files = m_files;
    for (const QString &file : files)
        openEntry(file);
    m_enabled = true;
}

void QHistoryManager::actionTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action)
        openEntry(action->data().toString());
}
