#include "history/bakdlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

BakDlg::BakDlg(QWidget *parent, const QString &defPath)
    : QDialog(parent)
    , m_backups(new QBakManager(defPath, this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BakDlg"));
    resize(280, 260);
    setMinimumSize(280, 260);
    setMaximumSize(65535, 65535);
    setWindowTitle(tr("Load backup"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *label = new QLabel(tr("Choose a backup to be loaded:"), this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("listView"));
    m_list->setModel(m_backups);
    layout->addWidget(m_list);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A double click is the usual way to take an entry of such a list.
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            accept();
    });

    setTabOrder(m_list, buttons);
    adjustSize();
}

QString BakDlg::selectedFile() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? m_backups->defInBackup(current.row()) : QString();
}
