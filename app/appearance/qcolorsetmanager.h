#ifndef QCOLORSETMANAGER_H
#define QCOLORSETMANAGER_H

#include "core/qlayeredfolder.h"
#include "text/qcolorsetentry.h"

#include <QAbstractListModel>
#include <QMap>
#include <QStringList>

// The colour sets of the code editors and the sprite canvas: the files of one
// folder, one of them current at a time, its colours held in memory where the
// Options dialog edits them. As an item model it lists the colour roles with
// their captions, painted as the editor paints them: text colours on the
// set's editor background, fills as fills.
//
// A set file that is missing or unreadable, and any role a set lacks, take
// the built-in colours (builtinColors()), so that no role ever paints black
// on black because a file was lost.
class QColorsetManager : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int RoleCount = 21;

    // folder: the shipped sets; userFolder: the user's own, which replace
    // shipped ones of the same name and take the sets the user saves (empty:
    // none, sets are saved among the shipped ones). Scanned at once.
    explicit QColorsetManager(const QString &folder, const QString &userFolder = QString(),
                              QObject *parent = nullptr);
    ~QColorsetManager() override;

    // Lists the folders again: "Custom" first, then the base names of their
    // readable files (symbolic links left out), each once, by name.
    void rescan();
    // The translated name of the user's own set.
    QString customName() const;
    int count() const { return int(m_names.size()); }
    // The name of a listed set; empty outside 0 to count() - 1.
    QString name(int row) const;
    QString folder() const { return m_folders.shipped(); }
    // Where the sets the user saves go (the user's folder, made when missing).
    QString writableFolder() const { return m_folders.writableFolder(); }
    // The current set; empty until one has been loaded.
    QString current() const { return m_current; }

    // The key of role row 0 to RoleCount - 1 ("comment" ... "clsn2def", then
    // "editor_base" and "editor_text"); empty otherwise.
    static QString colorKey(int row);
    // The translated caption of a role row; empty outside the roles.
    static QString colorCaption(int row);
    // Colours of the built-in light set, for every role.
    static QMap<QString, QColorsetEntry> builtinColors();

    // The colours of the current set, to read and to edit in place.
    QMap<QString, QColorsetEntry> &colors() { return m_colors; }
    const QMap<QString, QColorsetEntry> &colors() const { return m_colors; }

    // Loads name.xml (the user's, else the shipped one) when force is set or
    // name is not current. A set
    // that is missing, unreadable or not a colour set leaves the built-in
    // colours and current unchanged (false). A readable set becomes current
    // (true); an XML error in it is shown, and what was read before it stays.
    // Roles the set lacks take their built-in colours either way.
    bool load(const QString &name, bool force = false);
    // Writes the colours to path, replacing the file only when the whole
    // write succeeded. With makeCurrent, the file's base name becomes the
    // current set and the folder is listed again. False, with errorString()
    // set and nothing changed, when the file cannot be written.
    bool save(const QString &path, bool makeCurrent);
    QString errorString() const { return m_error; }

    // The program-wide sets (the first made, until destroyed); null when none.
    static QColorsetManager *instance();
    // The current colour of a role ("back_start", "clsn1", ...) of the
    // program-wide sets; black when there are no sets or the role is unknown.
    static QColor roleColor(const char *role);

    // Reads a colour-set document into colors (entries of the same name
    // replaced). False when it is not a colour set; xmlError receives the text
    // of an XML error, empty when there was none.
    static bool readColors(QIODevice *device, QMap<QString, QColorsetEntry> &colors, QString *xmlError);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void fillMissingRoles();

    QMap<QString, QColorsetEntry> m_colors;
    QLayeredFolder m_folders;
    QStringList m_names;
    QString m_current;
    QString m_error;
};

// The contrast ratio of two colours, from 1 (equal brightness) to 21 (black
// on white), by their relative luminance; 4.5 and above reads as text.
double contrastRatio(const QColor &a, const QColor &b);

// White or black, whichever reads better on background (the perceived
// brightness rule of the colour list).
QColor contrastingTextColor(const QColor &background);

#endif // QCOLORSETMANAGER_H
