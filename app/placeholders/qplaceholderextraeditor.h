#ifndef QPLACEHOLDEREXTRAEDITOR_H
#define QPLACEHOLDEREXTRAEDITOR_H

#include "framework/qinterfaceextraeditor.h"

// Stand-ins for the workspaces and editors that later libraries provide:
// they register, switch and tear down like the real ones and say that they
// are not built yet.

class QPlaceholderExtraEditor : public QInterfaceExtraEditor
{
public:
    QPlaceholderExtraEditor(int index, const char *name, int actionId);

    int index() const override { return m_index; }
    const char *name() const override { return m_name; }
    bool isModified() const override { return false; }
    void applyConfig() override {}
    void setProject(QProject *project) override { m_project = project; }
    int actionId() const override { return m_actionId; }
    void retranslate(QTranslationUnit &) override {}
    QProject *project() const { return m_project; }

private:
    int m_index;
    const char *m_name;
    int m_actionId;
    QProject *m_project = nullptr;
};

#endif // QPLACEHOLDEREXTRAEDITOR_H
