// Identity of the common kit.
#pragma once
#include <QString>

namespace common {
QString kitVersion();
} // namespace common
