// Precompiled for every unit: the standard and Qt Core headers most units
// include, and the coroutine task type. Only what is widely used belongs
// here: a whole Qt module makes a precompiled header of hundreds of
// megabytes that every unit maps and pays for.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>
