// Precompiled for every target of the app and its tests: the Qt and standard
// headers nearly every file includes, and the app's own ones that most folders
// include (tasks, providers, preferences, the clock, the database, JSON). A
// header here that a folder does not use costs it little; one parsed again in
// every folder costs seconds each.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"
