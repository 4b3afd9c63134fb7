#ifndef QUTIL_H
#define QUTIL_H

#include <luabind/scope.hpp>

// "Util": reading and writing 8-, 16- and 32-bit integers and 32- and 64-bit
// floats in byte tables, and a text dump of bytes. Static functions only.
class QUtil
{
};

luabind::scope bindUtil();

#endif // QUTIL_H
