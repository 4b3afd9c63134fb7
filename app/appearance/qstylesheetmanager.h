#ifndef QSTYLESHEETMANAGER_H
#define QSTYLESHEETMANAGER_H

#include "appearance/qsetfolders.h"

// The styles: folders under "/styles", each with a "Stylesheet.css" whose
// "[N]" size placeholders are scaled to the screen and whose "url(" paths are
// pointed into the style's folder. The folder is given as an absolute path:
// a path relative to the working folder would lose the style's images
// whenever the program is started from anywhere but its own folder.
// One program-wide instance.
class QStylesheetManager : public QSetFolders
{
public:
    // path: the styles folder itself.
    explicit QStylesheetManager(const QString &path);
    ~QStylesheetManager();

    // Makes a listed style current and sets its sheet on the application; a
    // sheet without rules (only blanks and comments) clears the application's
    // sheet instead. A request for the current style, or an unlisted or
    // unreadable one, leaves the application's sheet as it is.
    void applyStylesheet(const QString &name);

    // False when `css` holds nothing but blanks and comments.
    static bool hasRules(const QString &css);

    // The sheet text as applied: placeholders scaled for `dpi`, every
    // relative "url(" rebased onto `folder` (the style's own folder, ending
    // in "/"); absolute paths, resources and URLs with a scheme stay.
    static QString prepare(const QString &css, const QString &folder, int dpi);

    static QStylesheetManager *instance();
};

#endif // QSTYLESHEETMANAGER_H
