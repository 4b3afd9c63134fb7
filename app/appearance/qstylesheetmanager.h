#ifndef QSTYLESHEETMANAGER_H
#define QSTYLESHEETMANAGER_H

#include <QStringList>

// The styles: folders under "/styles", each with a "Stylesheet.css" whose
// "[N]" size placeholders are scaled to the screen and whose "url(" paths are
// pointed into the style's folder. The folder is given as an absolute path:
// a path relative to the working folder would lose the style's images
// whenever the program is started from anywhere but its own folder.
// One program-wide instance.
class QStylesheetManager
{
public:
    // path: the styles folder itself.
    explicit QStylesheetManager(const QString &path);
    ~QStylesheetManager();

    void rescan();
    int count() const { return int(m_names.size()); }
    QString name(int i) const { return m_names.value(i); }
    QString current() const { return m_current; }

    // Makes a listed style current and sets its sheet on the application; a
    // request for the current style, or an unlisted or unreadable one, leaves
    // the application's sheet as it is.
    void applyStylesheet(const QString &name);

    // The sheet text as applied: placeholders scaled for `dpi`, every "url("
    // rebased onto `folder` (the style's own folder, ending in "/").
    static QString prepare(const QString &css, const QString &folder, int dpi);

    static QStylesheetManager *instance();

private:
    QString m_path;
    QStringList m_names;
    QString m_current;
};

#endif // QSTYLESHEETMANAGER_H
