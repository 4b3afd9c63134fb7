/*
 * Holds the one process-wide watcher; setting null turns watching off.
 */
#include "engine/qluaboundcallobserver.h"

namespace qluaboundcalls {
QLuaBoundCallObserver observer = nullptr;
}

void setLuaBoundCallObserver(QLuaBoundCallObserver observer)
{
    qluaboundcalls::observer = observer;
}
