#include "placeholders/qplaceholdereditor.h"

#include "actions/qtranslationunit.h"
#include "core/qmugenmodel.h"
#include "framework/qeditorhost.h"
#include "framework/qeditorpanels.h"
#include "framework/qinterfacecontrol.h"
#include "shell/qinterface.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

QPlaceholderEditor::QPlaceholderEditor(const QPlaceholderEditorInfo &info)
    : m_info(info)
{
    QInterface *controller = QInterface::instance();
    if (!controller)
        return;
    QTranslationUnit unit;
    m_menu = controller->window()->menuBar()->addMenu(unit.actionText(uint(info.actionId)));
    m_notice = m_menu->addAction(notice());
    m_notice->setEnabled(false);
    // The notice as a named control, placed on the editor's panel by the
    // preset like the real editors' controls.
    auto *label = new QInterfaceControlWidget(QInterfaceControl::Label, QInterfaceControl::NoCaption,
                                              nullptr, nullptr, nullptr, nullptr);
    if (auto *l = qobject_cast<QLabel *>(label->widget(0))) {
        l->setText(notice());
        l->setWordWrap(true);
    }
    controller->registerControl(QString::fromLatin1(info.name) + QStringLiteral("_notice"), label);
}

QPlaceholderEditor::~QPlaceholderEditor()
{
    delete m_menu;
}

QString QPlaceholderEditor::notice() const
{
    return tr("The %1 editor is not built yet.").arg(QString::fromLatin1(m_info.name));
}

void QPlaceholderEditor::activate(bool connect)
{
    QInterfaceEditor::activate(connect);
    if (!connect)
        return;
    QEditorHost *host = QEditorHost::instance();
    if (!host)
        return;
    host->setStatusText(0, notice());
    int extra = m_info.extraEditor;
    // The commands editor offers the organizer only when the user asked for it.
    if (m_info.index == 3)
        extra = setting(QStringLiteral("show_organizer")).toBool() ? 0 : NoExtraEditor;
    if (extra >= 0)
        host->setCurrentExtraEditor(extra);
}

void QPlaceholderEditor::retranslate(QTranslationUnit &unit)
{
    unit.translateMenu(m_menu, uint(m_info.actionId));
    if (m_notice)
        m_notice->setText(notice());
}
