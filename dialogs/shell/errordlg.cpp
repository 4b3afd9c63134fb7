#include "shell/errordlg.h"

#include "core/qmessagelist.h"
#include "core/qmessages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

ErrorDlg::ErrorDlg(QWidget *parent)
    : QDialog(parent)
    , m_view(new QListView(this))
    , m_scriptLabel(new QLabel(this))
    , m_scriptView(new QListView(this))
    , m_buttons(new QDialogButtonBox(this))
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

void ErrorDlg::showEvent(QShowEvent *event)
{
    // The window is made with the main window, most often never to be seen:
    // its button's standard icon is the first look into the icon theme, which
    // is left to the first time the window shows.
    if (m_buttons->standardButtons() == QDialogButtonBox::NoButton)
        m_buttons->setStandardButtons(QDialogButtonBox::Close);
    fitToMessages();
    QDialog::showEvent(event);
}

void ErrorDlg::fitToMessages()
{
    if (!m_list)
        return;
    // Enough rows to find the long messages without measuring a list of
    // thousands each time the window opens.
    const int rows = std::min(m_list->rowCount(), 2000);
    const QFontMetrics metrics(m_view->font());
    int widest = 0;
    for (int row = 0; row < rows; ++row)
        widest = std::max(widest, metrics.horizontalAdvance(m_list->index(row).data().toString()));
    if (widest == 0)
        return;
    const QStyle *style = m_view->style();
    const int icon = m_view->iconSize().isValid() ? m_view->iconSize().width()
                                                  : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_view);
    // The row's icon and the spaces beside it, the list's frame and scroll
    // bar, and the window's margins around the list.
    const int margins = 4 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 8;
    const int frame = 2 * m_view->frameWidth() + m_view->verticalScrollBar()->sizeHint().width();
    const QMargins around = layout() ? layout()->contentsMargins() : QMargins();
    int wanted = widest + icon + margins + frame + around.left() + around.right();
    if (const QScreen *shown = screen())
        wanted = std::min(wanted, shown->availableGeometry().width() * 9 / 10);
    if (wanted > width())
        resize(wanted, height());
}
