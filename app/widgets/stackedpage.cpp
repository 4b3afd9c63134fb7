#include "widgets/stackedpage.h"

#include <QStackedLayout>
#include <QWidget>

void showStackedPage(QStackedLayout *stack, QWidget *page)
{
    if (!stack || !page || stack->indexOf(page) < 0 || stack->currentWidget() == page)
        return;
    QWidget *parent = stack->parentWidget();
    // The stacked layout turns the parent's updates off and on around the
    // switch, and turning them on asks every widget below for a repaint.
    // With the parent's flag already down it leaves them alone; the flag is
    // set on the parent alone, so that the pages' own hiding and showing
    // still mark what they cover.
    const bool hold = parent && !parent->testAttribute(Qt::WA_UpdatesDisabled);
    if (hold)
        parent->setAttribute(Qt::WA_UpdatesDisabled, true);
    stack->setCurrentWidget(page);
    if (hold)
        parent->setAttribute(Qt::WA_UpdatesDisabled, false);
}
