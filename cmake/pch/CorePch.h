// Precompiled for the targets that need Qt Core only: the standard library and Qt Core headers
// most of their files include. Only headers from outside the project belong here, so that an
// edit of the project's own headers never rebuilds a precompiled header.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QString>
#include <QStringList>
#include <QVariant>
