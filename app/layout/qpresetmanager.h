#ifndef QPRESETMANAGER_H
#define QPRESETMANAGER_H

#include <QList>
#include <QMap>
#include <QStringList>

class QPresetTarget;
class QToolbarHolder;
class QToolbarInfo;

// A panel's sizes, already scaled to the screen.
struct QPanelMetric
{
    int minimumWidth = 0;
    int titleTop = 0;
    int titleHeight = 0;
};

// The presets: XML layouts of the main window under "/presets" (toolbars,
// panel sizes, where each named control stands, and the style, iconset and
// colour set that go with them). Sizes are written for 96 DPI.
class QPresetManager
{
public:
    // programFolder: the folder that holds "/presets".
    explicit QPresetManager(const QString &programFolder);
    ~QPresetManager();

    void rescan();
    const QStringList &names() const { return m_names; }

    // Applies a preset to `target` (null: only the appearance). Empty names
    // of iconset, stylesheet or colour set mean the preset's own. Returns
    // false, with nothing changed and errorString() saying why, when the
    // file is missing, not a preset or broken anywhere (a half-read layout
    // would leave the window with some of its toolbars).
    bool applyPreset(const QString &preset, const QString &iconset, const QString &stylesheet,
                     const QString &colorset, QPresetTarget *target);
    // Why the last applyPreset failed; empty after one that worked.
    QString errorString() const { return m_error; }
    // The file of a preset name.
    QString filePath(const QString &preset) const;

    int dpi() const { return m_dpi; }
    // Fixes the DPI used for scaling (tests); 0 reads the screen again.
    void setDpi(int dpi);
    int scaled(int v) const;
    // The metric of a panel, else that of the fallback ("editor", "extra").
    QPanelMetric metric(const QString &name, const QString &fallback);

    // Fills a toolbar from a definition (null: none). Replace mode empties it
    // first; append mode adds to what it holds.
    static void applyToolbar(QToolbarHolder *holder, const QToolbarInfo *definition, bool append);
    // Fills a toolbar with the definitions one after another (nulls are
    // skipped), at the first one's icon size when the first is there; no
    // definition at all empties and hides it. A toolbar that already shows
    // exactly those keeps its buttons.
    static void applyToolbar(QToolbarHolder *holder, const QList<const QToolbarInfo *> &definitions);

    // The colour set chosen by the last applied preset (the caller's, else
    // the preset's own, else "Classic").
    QString colorset() const { return m_colorset; }

    static QPresetManager *instance();

private:
    QString m_path;
    QString m_error;
    QStringList m_names;
    int m_dpi = 96;
    bool m_fixedDpi = false;
    QMap<QString, QPanelMetric> m_metrics;
    QString m_colorset;
};

#endif // QPRESETMANAGER_H
