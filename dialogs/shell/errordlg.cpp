#include "shell/errordlg.h"

#include "core/qmessagelist.h"

#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

ErrorDlg::ErrorDlg(QWidget *parent)
    : QDialog(parent)
    , m_view(new QListView(this))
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
    layout->addWidget(m_view);
    layout->addWidget(m_buttons);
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

void ErrorDlg::retranslate()
{
    setWindowTitle(tr("Issues"));
}
