#ifndef QMUGENSYNTAXPROPERTIES_H
#define QMUGENSYNTAXPROPERTIES_H

#include "syntax/qmugencontroller.h"
#include "syntax/qmugentypeinfo.h"
#include "text/qsyntaxproperties.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

// The program-wide vocabulary of the engine language: state controllers,
// background elements and controls, font definitions, the parameters of the
// DEF-family sections, the triggers and the constant groups. Filled once
// from "syntax_mugen.xml" and read-only afterwards; the processors share it
// by pointer.
class QMugenSyntaxProperties : public QSyntaxProperties
{
public:
    // The section tables, in the order of their element names (sectionName()).
    enum Section {
        Files = 0, Arcade, Data, Size, Velocity, Movement, Camera, PlayerInfo, Bound, Scaling,
        StageInfo, Shadow, Reflection, Music, BgDef, BgControlDef, Fnt, SceneDef, Scene,
        SectionCount
    };
    // The controller lists, in the order of their element names.
    enum ControllerKind { StateControllers = 0, BgControllers, BgControls, FntDefs, KindCount };

    QMugenSyntaxProperties();
    ~QMugenSyntaxProperties() override;
    QMugenSyntaxProperties(const QMugenSyntaxProperties &) = delete;
    QMugenSyntaxProperties &operator=(const QMugenSyntaxProperties &) = delete;

    // Reads the file. False when it does not exist, does not open or does
    // not start with a "syntax" element; a break later in the XML shows the
    // "XML Error" box and keeps what was read (true).
    bool load(const QString &path) override;

    // The controllers of one kind, in file order; positions never change
    // after the load.
    const std::vector<std::unique_ptr<QMugenController>> &controllers(ControllerKind kind) const
    {
        return m_controllers[kind];
    }
    // The position of the first controller of that kind named `name`
    // ignoring case, or -1.
    int findController(ControllerKind kind, const QString &name) const;
    // Null out of range.
    const QMugenController *controller(ControllerKind kind, int index) const;

    using Table = QMap<QString, QMugenTypeInfo>;

    // The entry of table that a written name (given in lower case) selects:
    // the entries whose key equals the name ignoring case and the pattern
    // entries are offered to `match` in ascending key order, and the first
    // it accepts is the one (end() when none). Tables of the load are looked
    // up through an index; any other table is walked.
    template<typename Match>
    Table::const_iterator find(const Table &table, const QString &lowerName, Match match) const
    {
        const auto index = m_indexes.constFind(&table);
        if (index == m_indexes.constEnd()) {
            for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
                if (match(it))
                    return it;
            }
            return table.constEnd();
        }
        const TableIndex &ix = index.value();
        const auto named = ix.byName.constFind(lowerName);
        static const QList<int> none;
        const QList<int> &equal = named == ix.byName.constEnd() ? none : named.value();
        qsizetype a = 0;
        qsizetype b = 0;
        while (a < equal.size() || b < ix.patterns.size()) {
            int position;
            if (b >= ix.patterns.size() || (a < equal.size() && equal.at(a) < ix.patterns.at(b)))
                position = equal.at(a++);
            else
                position = ix.patterns.at(b++);
            if (match(ix.entries.at(position)))
                return ix.entries.at(position);
        }
        return table.constEnd();
    }

    // How a redirection keyword (lower case) takes its player id: 0 never,
    // 1 optionally, 2 always; -1 for a word that is no redirection.
    int redirection(const QString &lowerName) const { return m_redirections.value(lowerName, -1); }

    const QMap<QString, QMugenTypeInfo> &section(Section section) const { return m_sections[section]; }
    const QMap<QString, QMugenTypeInfo> &triggers() const { return m_triggers; }
    const QMap<QString, QStringList> &consts() const { return m_consts; }

    // "files", "arcade", ... "scene"; empty out of range.
    static QString sectionName(int section);
    // A dotted text of two to four numbers packed as a << 24 | b << 16 |
    // c << 8 | d; 0 for any other text.
    static qint32 readVersion(const QString &text);
    // "idexp" 1, "regexp" 2, anything else 0.
    static QMugenValueFormat readValueFormat(const QString &text);
    static QMugenTypeInfo readParamTypeInfo(const QXmlStreamAttributes &attributes);
    static QMugenTypeInfo readTriggerTypeInfo(const QXmlStreamAttributes &attributes);

private:
    struct TableIndex
    {
        QHash<QString, QList<int>> byName;
        QList<int> patterns;
        QList<Table::const_iterator> entries;
    };
    void buildIndex(const Table &table);

    std::vector<std::unique_ptr<QMugenController>> m_controllers[KindCount];
    QHash<QString, int> m_controllerNames[KindCount];
    QHash<const Table *, TableIndex> m_indexes;
    QHash<QString, int> m_redirections;
    QMap<QString, QMugenTypeInfo> m_sections[SectionCount];
    QMap<QString, QMugenTypeInfo> m_triggers;
    QMap<QString, QStringList> m_consts;
};

#endif // QMUGENSYNTAXPROPERTIES_H
