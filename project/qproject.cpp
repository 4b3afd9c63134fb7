#include "qproject.h"
