#ifndef QPLACEHOLDEREDITOR_H
#define QPLACEHOLDEREDITOR_H

#include "framework/qinterfaceeditor.h"

class QAction;

// Stand-ins for the workspaces and editors that later libraries provide:
// they register, switch and tear down like the real ones and say that they
// are not built yet.

// The values one main editor reports.
struct QPlaceholderEditorInfo
{
    int index;
    const char *actionName;
    const char *name;
    int actionId;
    int panels;
    int workspace;
    int projectTypes;
    int extraEditor; // the side editor it shows; -1: leaves the panel alone
};

class QPlaceholderEditor : public QInterfaceEditor
{
    Q_OBJECT
public:
    explicit QPlaceholderEditor(const QPlaceholderEditorInfo &info);
    ~QPlaceholderEditor() override;

    int index() const override { return m_info.index; }
    const char *actionName() const override { return m_info.actionName; }
    const char *name() const override { return m_info.name; }
    bool isModified() const override { return false; }
    QMenu *menu() const override { return m_menu; }
    int panels() const override { return m_info.panels; }
    int workspaceIndex() const override { return m_info.workspace; }
    int fileType() const override { return m_info.index; }
    void activate(bool connect) override;
    void applyConfig() override {}
    int projectTypes() const override { return m_info.projectTypes; }
    void setProject(QProject *project) override { m_project = project; }
    int actionId() const override { return m_info.actionId; }
    void retranslate(QTranslationUnit &unit) override;
    QProject *project() const { return m_project; }
    // Times each Edit command reached this editor (for checks of the routing).
    int undoCount = 0;

public slots:
    void clear() override {}
    void open() override {}
    void save() override {}
    void saveAs() override {}
    void undo() override { ++undoCount; }
    void redo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void find(const QString &, const QQuickFindOptions &) override {}
    void replace(const QString &, const QString &, const QQuickFindOptions &, bool) override {}

private:
    QString notice() const;

    QPlaceholderEditorInfo m_info;
    QMenu *m_menu = nullptr;
    QAction *m_notice = nullptr;
    QProject *m_project = nullptr;
};

#endif // QPLACEHOLDEREDITOR_H
