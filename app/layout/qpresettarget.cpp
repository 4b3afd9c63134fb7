#include "layout/qpresettarget.h"

QPresetTarget::~QPresetTarget() = default;
