/*
 * Gives preset targets their default: a control is placed at once.
 */
#include "layout/qpresettarget.h"

QPresetTarget::~QPresetTarget() = default;

void QPresetTarget::placeControl(QWidget *, QInterfaceControl *, std::function<void()> place)
{
    place();
}
