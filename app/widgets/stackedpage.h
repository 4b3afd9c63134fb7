#ifndef STACKEDPAGE_H
#define STACKEDPAGE_H

class QStackedLayout;
class QWidget;

// Makes page the shown one of stack, as QStackedLayout::setCurrentWidget()
// does (the same page shown, the same focus moves), without the repaint a
// stacked layout orders for every widget under its parent. Hiding the old
// page and showing the new one already repaint the area they cover; the
// stacked layout's own pass would mark each of their widgets as well, and a
// widget that fills its own ground is then painted twice: once alone and
// once with the window beneath. Nothing happens when page is null, not in
// stack, or already shown.
void showStackedPage(QStackedLayout *stack, QWidget *page);

#endif // STACKEDPAGE_H
