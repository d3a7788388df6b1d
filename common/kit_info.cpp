// Identity of the common kit, compiled into every library that links it.
#include "common/kit_info.h"

namespace common {
QString kitVersion()
{
    return QStringLiteral("1.0");
}
} // namespace common
