#include "appearance/qstylesheetmanager.h"

#include "appearance/qscreenscale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {
QStylesheetManager *programStyles = nullptr;
}

QStylesheetManager::QStylesheetManager(const QString &path)
    : QSetFolders(path)
{
    programStyles = this;
}

QStylesheetManager::~QStylesheetManager()
{
    if (programStyles == this)
        programStyles = nullptr;
}

QStylesheetManager *QStylesheetManager::instance()
{
    return programStyles;
}

QString QStylesheetManager::prepare(const QString &css, const QString &folder, int dpi)
{
    static const QRegularExpression placeholder(QStringLiteral("\\[(\\d+)\\]"));
    QString out;
    out.reserve(css.size());
    int from = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(css);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += css.mid(from, m.capturedStart() - from);
        bool ok = false;
        const qint64 n = m.captured(1).toLongLong(&ok);
        out += ok && n <= INT_MAX ? QString::number(scaledTo(int(n), dpi)) : m.captured(1);
        from = int(m.capturedEnd());
    }
    out += css.mid(from);
    // Only relative URLs are rebased: absolute paths, resources (":/"),
    // and URLs with a scheme ("file:", "data:") already name their target.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*([\"']?)"));
    QString rebased;
    rebased.reserve(out.size() + 64);
    int last = 0;
    QRegularExpressionMatchIterator urls = url.globalMatch(out);
    while (urls.hasNext()) {
        const QRegularExpressionMatch m = urls.next();
        rebased += out.mid(last, m.capturedEnd() - last);
        last = int(m.capturedEnd());
        const QStringView rest = QStringView(out).mid(last);
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
        const bool absolute = rest.startsWith(QLatin1Char('/')) || rest.startsWith(QLatin1Char('\\'))
                              || rest.startsWith(QLatin1Char(':')) || scheme.match(rest.left(32).toString()).hasMatch();
        if (!absolute)
            rebased += folder;
    }
    rebased += out.mid(last);
    return rebased;
}

void QStylesheetManager::applyStylesheet(const QString &name)
{
    if (name == current() || !choose(name))
        return;
    QFile file(currentFolder() + QStringLiteral("Stylesheet.css"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString css = QTextStream(&file).readAll();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // A sheet without rules sets none: any application-wide sheet wraps
    // every widget's polish and painting in the toolkit's sheet style.
    if (!hasRules(css)) {
        if (!app->styleSheet().isEmpty())
            app->setStyleSheet(QString());
        return;
    }
    app->setStyleSheet(prepare(css, QDir(currentFolder()).absolutePath() + QLatin1Char('/'), screenDpi()));
}

bool QStylesheetManager::hasRules(const QString &css)
{
    int i = 0;
    const int n = int(css.size());
    while (i < n) {
        if (css.at(i).isSpace()) {
            ++i;
        } else if (css.at(i) == QLatin1Char('/') && i + 1 < n && css.at(i + 1) == QLatin1Char('*')) {
            const int end = int(css.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                return false; // the rest is an unclosed comment
            i = end + 2;
        } else {
            return true;
        }
    }
    return false;
}
