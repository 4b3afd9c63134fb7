#include "shell/errordlg.h"

#include "core/qmessagelist.h"
#include "core/qmessages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

ErrorDlg::ErrorDlg(QWidget *parent)
    : QDialog(parent)
    , m_view(new QListView(this))
    , m_scriptLabel(new QLabel(this))
    , m_scriptView(new QListView(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Close, this))
{
    setObjectName(QStringLiteral("ErrorDlg"));
    setMinimumSize(400, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_view->setObjectName(QStringLiteral("listView"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setUniformItemSizes(true);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_scriptLabel->setObjectName(QStringLiteral("scriptLabel"));
    m_scriptView->setObjectName(QStringLiteral("scriptView"));
    m_scriptView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_scriptView->setUniformItemSizes(true);
    m_scriptView->setModel(&scriptMessages());
    m_scriptLabel->setBuddy(m_scriptView);
    layout->addWidget(m_view, 3);
    layout->addWidget(m_scriptLabel);
    layout->addWidget(m_scriptView, 1);
    layout->addWidget(m_buttons);
    QMessages *output = &scriptMessages();
    connect(output, &QAbstractItemModel::rowsInserted, this, &ErrorDlg::showScriptMessages);
    connect(output, &QAbstractItemModel::rowsRemoved, this, &ErrorDlg::showScriptMessages);
    connect(output, &QAbstractItemModel::modelReset, this, &ErrorDlg::showScriptMessages);
    showScriptMessages();
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_view, &QListView::doubleClicked, this, &ErrorDlg::dblClick);
    retranslate();
    adjustSize();
}

ErrorDlg::~ErrorDlg() = default;

void ErrorDlg::setModel(QMessageList *list)
{
    m_list = list;
    m_view->setModel(list);
}

void ErrorDlg::dblClick(const QModelIndex &index)
{
    if (!m_list || !index.isValid() || index.model() != m_list || index.row() >= m_list->rowCount())
        return;
    uint fileNumber = 0;
    const QMessage message = m_list->at(index.row(), fileNumber);
    emit navigateTo(message.fileType, int(fileNumber), message.position, message.line);
}

void ErrorDlg::showScriptMessages()
{
    const bool any = scriptMessages().rowCount() > 0;
    m_scriptLabel->setVisible(any);
    m_scriptView->setVisible(any);
    if (any)
        m_scriptView->scrollToBottom();
}

void ErrorDlg::retranslate()
{
    setWindowTitle(tr("Issues"));
    m_scriptLabel->setText(tr("Script messages"));
}
