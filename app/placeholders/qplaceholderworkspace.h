#ifndef QPLACEHOLDERWORKSPACE_H
#define QPLACEHOLDERWORKSPACE_H

#include "framework/qinterfaceworkspace.h"

class QLabel;

// Stand-ins for the workspaces and editors that later libraries provide:
// they register, switch and tear down like the real ones and say that they
// are not built yet.

class QPlaceholderWorkspace : public QInterfaceWorkspace
{
    Q_OBJECT
public:
    QPlaceholderWorkspace(int index, const char *name, const QString &caption);
    ~QPlaceholderWorkspace() override;

    int index() const override { return m_index; }
    const char *name() const override { return m_name; }
    QWidget *widget() const override;
    void applyConfig() override {}
    void setProject(QProject *project) override { m_project = project; }
    void retranslate(QTranslationUnit &) override {}
    QProject *project() const { return m_project; }

public slots:
    void zoomActual() override {}
    void zoomIn() override {}
    void zoomOut() override {}

private:
    int m_index;
    const char *m_name;
    QLabel *m_widget;
    QProject *m_project = nullptr;
};

#endif // QPLACEHOLDERWORKSPACE_H
