#ifndef QMUGENSYNTAXPROPERTIES_H
#define QMUGENSYNTAXPROPERTIES_H

#include "syntax/qmugencontroller.h"
#include "syntax/qmugentypeinfo.h"
#include "text/qsyntaxproperties.h"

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
    std::vector<std::unique_ptr<QMugenController>> m_controllers[KindCount];
    QMap<QString, QMugenTypeInfo> m_sections[SectionCount];
    QMap<QString, QMugenTypeInfo> m_triggers;
    QMap<QString, QStringList> m_consts;
};

#endif // QMUGENSYNTAXPROPERTIES_H
